#!/usr/bin/env bash
# Configures and builds one configuration:
#   release  build/       the program and tests, and the benchmarks when KANVEL_BENCH=ON is
#                         set (KANVEL_BENCH=ON bash scripts/build.sh release)
#   asan     build-asan/  the same with AddressSanitizer and UndefinedBehaviorSanitizer
#   fuzz     build-fuzz/  the libFuzzer targets of tests/fuzz alone, with clang 14: the
#                         library code instrumented for coverage and built with the
#                         address and undefined-behaviour sanitizers
set -euo pipefail
cd "$(dirname "$0")/.."
config=${1:-release}
targets=()
case "$config" in
  # Debug information is what costs most compile time after optimisation: the ordinary
  # build has none, the sanitizer build line tables only (enough for its reports).
  release) dir=build; flags=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"
                              "-DKANVEL_BENCH=${KANVEL_BENCH:-OFF}") ;;
  asan)    dir=build-asan; flags=(-DCMAKE_BUILD_TYPE=Debug -DKANVEL_SANITIZE=ON -DKANVEL_BENCH=OFF
                                  "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1") ;;
  fuzz)    dir=build-fuzz
           sanitize="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
           # -O1 and line tables only: a sanitizer build compiles slowly, and a crash's
           # stack still names file and line. The headers are precompiled
           # (tests/fuzz/CMakeLists.txt); without timestamps in the precompiled header
           # and with these sloppiness settings ccache still reuses the objects.
           flags=(-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Debug
                  -DKANVEL_FUZZ=ON -DKANVEL_TESTS=OFF -DKANVEL_BENCH=OFF
                  "-DCMAKE_C_FLAGS=$sanitize" "-DCMAKE_CXX_FLAGS=$sanitize -Xclang -fno-pch-timestamp"
                  "-DCMAKE_C_FLAGS_DEBUG=-O1 -gline-tables-only" "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only")
           export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
           targets=(--target kanvel_fuzz_targets) ;;
  *) echo "usage: $0 [release|asan|fuzz]" >&2; exit 2 ;;
esac
jobs=${KANVEL_BUILD_JOBS:-$(nproc)}
# Let ccache reuse objects between checkouts in different folders.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
configure_start=$SECONDS
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
echo "$config: configured in $((SECONDS - configure_start))s"
build_start=$SECONDS
cmake --build "$dir" -j "$jobs" "${targets[@]}"
echo "$config: built in $((SECONDS - build_start))s"
