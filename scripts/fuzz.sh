#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (scripts/build.sh fuzz) and
# replays each one's seed folders: every seed is run once (-runs=0 fuzzes nothing new),
# and a crash, a sanitizer report or a seed that takes over a minute fails the run.
# Crash inputs land in build-fuzz/artifacts/. The tests of both builds replay the same
# seeds through the same entries (tests/fuzz/*_corpus_test.cpp); this is the start of
# a fuzzing session, which then runs a target on a folder of its own:
#   build-fuzz/tests/fuzz/fuzz_font_reader -max_len=65536 work/ tests/fuzz/corpus
set -euo pipefail
cd "$(dirname "$0")/.."
fuzz_targets=(
  "fuzz_font_reader tests/fuzz/corpus"
  "fuzz_font_roundtrip tests/fuzz/corpus_roundtrip tests/fuzz/corpus"
  "fuzz_image_readers tests/fuzz/corpus_images"
  "fuzz_interchange_readers tests/fuzz/corpus_interchange"
  "fuzz_vbscript tests/fuzz/corpus_vbscript"
  "fuzz_preview_reader tests/fuzz/corpus_preview"
)
bash scripts/build.sh fuzz
mkdir -p build-fuzz/artifacts
passed=0 failed=0
for entry in "${fuzz_targets[@]}"; do
  read -r target corpora <<<"$entry"
  log=build-fuzz/artifacts/$target.log
  # shellcheck disable=SC2086 # corpora is a list of folders
  if build-fuzz/tests/fuzz/"$target" -runs=0 -timeout=60 -artifact_prefix=build-fuzz/artifacts/"$target"- \
       $corpora >"$log" 2>&1; then
    echo "$target: $(grep -m1 -o 'Done [0-9]* runs' "$log" || echo "done")"
    passed=$((passed + 1))
  else
    echo "$target: FAILED (log: $log)"
    tail -n 40 "$log"
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
((failed == 0))
