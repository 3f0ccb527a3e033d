#!/usr/bin/env bash
# Installs what is needed, builds everything once (clang, AddressSanitizer
# and UndefinedBehaviorSanitizer over the whole program, the fuzz targets
# linked with libFuzzer), runs every test through CTest, then runs each fuzz
# target on its seeds for 2000 inputs so that none can rot. Each step prints
# its wall, user and system time and the load average after it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build=${BUILD_DIR:-build/test}
# As many jobs as the cores this may use (taskset narrows them); JOBS says
# fewer on a machine shared with other builds.
jobs=${JOBS:-$(nproc)}

# The compiler cache (ccache's own folder outside the checkout,
# ~/.cache/ccache unless CCACHE_DIR or ccache.conf say else) keys the paths
# inside the checkout relative to it; the unity batch files name their
# sources by absolute path, so a later run from the same checkout path finds
# what an earlier one compiled.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}

# Runs a step and prints what it took.
step() {
  local name=$1
  shift
  local TIMEFORMAT="== $name: %R s wall, %U s user, %S s system"
  time "$@"
  echo "== $name: load average $(cut -d' ' -f1-3 /proc/loadavg)"
}

run_tests() {
  (cd "$build" && ctest --output-on-failure -j "$jobs")
}

export QT_QPA_PLATFORM=offscreen
# install-deps.sh installed Xvfb, openbox and xdotool: the display checks
# fail rather than skip when one of them is missing.
export PN_REQUIRE_DISPLAY=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}

step configure scripts/configure.sh "$build"
step build cmake --build "$build" -j "$jobs"
step tests run_tests
# The fuzz targets were built with the rest; each runs on its seeds.
step "fuzz smoke" env FUZZ_BUILD_DIR="$build" JOBS="$jobs" FUZZ_PARALLEL="$jobs" scripts/fuzz-all.sh --smoke
