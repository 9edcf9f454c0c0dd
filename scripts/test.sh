#!/usr/bin/env bash
# Installs what the tests need, builds Kanvel and runs every test: first the
# ordinary build, then the build with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
status=0
for config in release asan; do
  dir=build; [[ $config == asan ]] && dir=build-asan
  echo "=== $config: build"
  bash scripts/build.sh "$config"
  echo "=== $config: tests"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600 || status=1
done
exit $status
