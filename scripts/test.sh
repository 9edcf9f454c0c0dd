#!/usr/bin/env bash
# Installs what the tests need, builds Kanvel and runs every test: first the
# ordinary build, then the build with AddressSanitizer and UndefinedBehaviorSanitizer,
# then the fuzz targets, each replaying its seed corpora under libFuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
# Each stage's start is stamped with the seconds since the run began, and the end
# prints every stage's length and the processor time its programs took (user and
# system time of every finished child of this shell, as the kernel sums them in
# /proc/<pid>/stat), so a slow stage shows where the minutes go, and whether they
# went on work or on waiting.
clock_ticks=$(getconf CLK_TCK)
children_ticks() {
  local stat
  read -r -a stat </proc/$$/stat   # fields 16 and 17: cutime and cstime (the name has no blank)
  echo $((stat[15] + stat[16]))
}
start=$SECONDS start_ticks=$(children_ticks) stage_name="" stage_start=$SECONDS stage_ticks=$start_ticks stage_times=()
failures=()   # every failed test, repeated at the very end where a truncated log still shows it
cpu_minutes() { printf '%.1f' "$((($1 * 10 + clock_ticks * 30) / (clock_ticks * 60)))e-1"; }   # rounded to a tenth
stage() {
  local now=$SECONDS ticks
  ticks=$(children_ticks)
  [[ -n $stage_name ]] && stage_times+=("$(printf '%6ds %7s CPU-min  %s' $((now - stage_start)) \
    "$(cpu_minutes $((ticks - stage_ticks)))" "$stage_name")")
  stage_name=$1 stage_start=$now stage_ticks=$ticks
  [[ -n $stage_name ]] && echo "=== [$(date +%T) +$((now - start))s] $stage_name"
  return 0
}
stage "setup"
bash scripts/setup.sh
jobs=$(nproc)
status=0
# setup.sh has installed every tool, font and package the tests use: a test that
# finds one missing fails instead of skipping (tests/support/require.h).
export KANVEL_TESTS_STRICT=1
# ctest lists the tests its last run failed as "number:name" lines.
note_failures() {
  local line
  while IFS= read -r line; do failures+=("$config: ${line#*:}"); done \
    <"$dir/Testing/Temporary/LastTestsFailed.log" 2>/dev/null || true
}
for config in release asan; do
  dir=build; [[ $config == asan ]] && dir=build-asan
  stage "$config: build"
  bash scripts/build.sh "$config"
  stage "$config: tests"
  if [[ $config == asan ]]; then
    # The sanitizer build runs every test but the whole-program ones driven on the
    # virtual display (named ...Program.), which the ordinary build has just run on
    # the same code and which take turns on the one display; of those it runs the
    # ones that feed the program hostile files.
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600 -E 'Program\.' || { status=1; note_failures; }
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600 -R '^HostileInputsProgram\.' || { status=1; note_failures; }
  else
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600 || { status=1; note_failures; }
  fi
done

# Each fuzz target with the seed folders it replays: every seed is run once (-runs=0
# fuzzes nothing new), and a crash, a sanitizer report or a seed that takes over a
# minute fails the stage. Crash inputs land in build-fuzz/artifacts/.
fuzz_targets=(
  "fuzz_font_reader tests/fuzz/corpus"
  "fuzz_font_roundtrip tests/fuzz/corpus_roundtrip tests/fuzz/corpus"
  "fuzz_image_readers tests/fuzz/corpus_images"
  "fuzz_interchange_readers tests/fuzz/corpus_interchange"
  "fuzz_vbscript tests/fuzz/corpus_vbscript"
  "fuzz_preview_reader tests/fuzz/corpus_preview"
)
stage "fuzz: build"
if bash scripts/build.sh fuzz; then
  stage "fuzz: replay the seed corpora"
  mkdir -p build-fuzz/artifacts
  passed=0 failed=0
  for entry in "${fuzz_targets[@]}"; do
    read -r target corpora <<<"$entry"
    log=build-fuzz/artifacts/$target.log
    # shellcheck disable=SC2086 # corpora is a list of folders
    if build-fuzz/tests/fuzz/"$target" -runs=0 -timeout=60 -artifact_prefix=build-fuzz/artifacts/"$target"- \
         $corpora >"$log" 2>&1; then
      echo "$target: $(grep -m1 -o 'Done [0-9]* runs' "$log" || echo done)"
      passed=$((passed + 1))
    else
      echo "$target: FAILED (log: $log)"
      failures+=("fuzz: $target")
      tail -n 40 "$log"
      failed=$((failed + 1))
    fi
  done
  echo "fuzz: $passed passed, $failed failed"
  ((failed == 0)) || status=1
else
  echo "fuzz: build failed"
  failures+=("fuzz: the build")
  status=1
fi
stage ""
echo "=== stage times: wall time and processor time (total $((SECONDS - start))s and $(cpu_minutes $(($(children_ticks) - start_ticks))) CPU-min on $(nproc) cores)"
printf '%s\n' "${stage_times[@]}"
if ((${#failures[@]})); then
  echo "=== failed (${#failures[@]}):"
  printf '  %s\n' "${failures[@]}"
fi
exit $status
