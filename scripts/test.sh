#!/usr/bin/env bash
# Installs what the tests need, builds Kanvel and runs every test: first the
# ordinary build, then the build with AddressSanitizer and UndefinedBehaviorSanitizer.
# Both replay the fuzz entries' seed corpora (tests/fuzz); the libFuzzer targets
# themselves are built and replayed by scripts/fuzz.sh, for a fuzzing session.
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
# The tests a ctest run failed, from its output ("  12 - Suite.Test (Failed)" lines
# after "The following tests FAILED:"): two runs share a build folder below, so its
# list of the last run's failures is not theirs alone.
note_failures() {   # <stage> <ctest output file>
  local line listed=0
  while IFS= read -r line; do
    if [[ $line == "The following tests FAILED:" ]]; then listed=1
    elif ((listed)) && [[ $line =~ ^[[:space:]]+[0-9]+\ -\ (.*)$ ]]; then failures+=("$1: ${BASH_REMATCH[1]}")
    fi
  done <"$2"
}
# A ctest run (the command given, ctest perhaps behind nice) with its output shown
# and kept for note_failures.
run_ctest() {   # <stage> <output file> <command>...
  local name=$1 out=$2
  shift 2
  if "$@" --output-on-failure 2>&1 | tee "$out"; [[ ${PIPESTATUS[0]} == 0 ]]; then return 0; fi
  status=1
  note_failures "$name" "$out"
}
# Below normal priority: the compilers and the tests that only compute, so that the
# whole-program tests beside them (which wait on windows, keys and a display server
# and have deadlines of their own) are not kept waiting for a core.
busy=(nice -n 10)

stage "release: build"
bash scripts/build.sh release
stage "release: tests"
# The whole-program tests (named ...Program.) take turns on the virtual display
# (tests/support/virtualdisplay.cpp) and spend most of their time waiting for the
# program, so they run one after the other beside all the rest: the release build's
# other tests and the sanitizer build and its tests, all of which run below normal
# priority so that the program under test is not kept waiting for a core. Their
# output is shown once they end.
program_log=build/Testing/whole-program.log
mkdir -p build/Testing
(
  begun=$SECONDS
  run_ctest "release" "$program_log.ctest" ctest --test-dir build -j 1 --timeout 600 -R 'Program\.' >"$program_log" 2>&1
  read -r -a own </proc/$BASHPID/stat
  echo "$((SECONDS - begun)) $((own[15] + own[16])) $status" >"$program_log.done"
  exit "$status"
) &
program_tests=$!
run_ctest "release" build/Testing/others.log "${busy[@]}" ctest --test-dir build -j "$jobs" --timeout 600 -E 'Program\.'
stage "asan: build"
# A failed build is reported, and the script goes on: leaving here at once would leave
# the whole-program tests running behind it.
asan_built=1
"${busy[@]}" bash scripts/build.sh asan || asan_built=0
stage "asan: tests"
# The sanitizer build runs every test but the whole-program ones, which the ordinary
# build has run on the same code; of those it runs the ones that feed the program
# hostile files.
if ((asan_built)); then
  mkdir -p build-asan/Testing
  run_ctest "asan" build-asan/Testing/others.log "${busy[@]}" ctest --test-dir build-asan -j "$jobs" --timeout 900 \
    -E 'Program\.'
  run_ctest "asan" build-asan/Testing/hostile.log ctest --test-dir build-asan -j "$jobs" --timeout 900 \
    -R '^HostileInputsProgram\.'
else
  echo "asan: build failed"
  failures+=("asan: the build")
  status=1
fi

stage "release: the rest of the whole-program tests"
wait "$program_tests" || true
echo "=== release: the whole-program tests"
cat "$program_log"
read -r program_seconds program_ticks program_status <"$program_log.done"
((program_status == 0)) || { status=1; note_failures "release" "$program_log.ctest"; }
stage ""
# Their processor time reaches this shell's sum when the shell reaps them, which it does
# as soon as they end, in whatever stage runs then: that stage's figure holds it too.
stage_times+=("$(printf '%6ds %7s CPU-min  %s' "$program_seconds" "$(cpu_minutes "$program_ticks")" \
  "release: whole-program tests (one at a time, beside the stages above; also in the stage they ended in)")")
echo "=== stage times: wall time and processor time (total $((SECONDS - start))s and $(cpu_minutes $(($(children_ticks) - start_ticks))) CPU-min on $(nproc) cores)"
printf '%s\n' "${stage_times[@]}"
if ((${#failures[@]})); then
  echo "=== failed (${#failures[@]}):"
  printf '  %s\n' "${failures[@]}"
fi
exit $status
