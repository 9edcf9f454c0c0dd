#!/usr/bin/env bash
# Configures and builds one configuration: "release" (build/) or "asan" (build-asan/,
# AddressSanitizer and UndefinedBehaviorSanitizer).
set -euo pipefail
cd "$(dirname "$0")/.."
config=${1:-release}
case "$config" in
  # Debug information is what costs most compile time after optimisation: the ordinary
  # build has none, the sanitizer build line tables only (enough for its reports).
  release) dir=build; flags=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG") ;;
  asan)    dir=build-asan; flags=(-DCMAKE_BUILD_TYPE=Debug -DKANVEL_SANITIZE=ON -DKANVEL_BENCH=OFF
                                  "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1") ;;
  *) echo "usage: $0 [release|asan]" >&2; exit 2 ;;
esac
jobs=$(nproc)
# Let ccache reuse objects between checkouts in different folders.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$jobs"
