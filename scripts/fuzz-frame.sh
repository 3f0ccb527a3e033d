#!/usr/bin/env bash
# Builds the map-frame fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it for a bounded time on a corpus
# seeded with frames of the synthetic test world.
#
# Usage: scripts/fuzz-frame.sh [seconds]   (default 300)
# FUZZ_BUILD_DIR names the build folder (default build/fuzz); JOBS the
# number of compile jobs (default 3). Exits non-zero when the fuzzer finds
# a crash, a leak or a sanitizer report; its input is kept in the build folder.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-300}"
build="${FUZZ_BUILD_DIR:-$root/build/fuzz}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DPN_FUZZ=ON -DPN_BENCH=OFF >/dev/null
cmake --build "$build" --target frame_fuzz frame_fuzz_seeds -j"${JOBS:-3}"

fuzz="$build/tests/mapctrl/engine/frames/fuzz"
corpus="$build/frame_fuzz_corpus"
mkdir -p "$corpus"
"$fuzz/frame_fuzz_seeds" "$corpus"

"$fuzz/frame_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$build/" -print_final_stats=1 "$corpus"
