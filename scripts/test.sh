#!/usr/bin/env bash
# Installs what is needed, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build=${BUILD_DIR:-build/test}
jobs=$(nproc)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPN_SANITIZE=ON
cmake --build "$build" -j "$jobs"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
(cd "$build" && ctest --output-on-failure -j "$jobs")

# The fuzz targets: built in their own folder (clang, build/fuzz) and each
# run on its seeds for 2000 inputs, so that none can rot. Time it takes is
# printed; most of it is the first, uncached compile.
fuzz_start=$SECONDS
FUZZ_BUILD_DIR=build/fuzz JOBS="$jobs" FUZZ_PARALLEL="$jobs" scripts/fuzz-all.sh --smoke
echo "fuzz smoke check: $((SECONDS - fuzz_start)) s"
