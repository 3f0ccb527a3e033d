#!/usr/bin/env bash
# Configures the build that the tests and the fuzz targets share: Debug,
# clang, AddressSanitizer and UndefinedBehaviorSanitizer over everything,
# the fuzz targets linked with libFuzzer, unity batches, Ninja.
#
# Usage: scripts/configure.sh [build-folder]   (default build/test)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-build/test}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DPN_SANITIZE=ON -DPN_FUZZ=ON
