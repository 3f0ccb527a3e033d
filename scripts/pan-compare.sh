#!/usr/bin/env bash
# The map control's pan step (bench/control_pan_bench, BM_PanStep) of an
# older build against this one, in one run. OLD is either an older Release
# build's own control_pan_bench (built from that commit: the control's
# interface to its host changes between builds, so an old control cannot
# always be loaded into a new bench), or a folder holding the older build's
# libVistrel.so and the shared libraries it was built with
# (libpn_platform_core.so, libpn_platform_gui.so, libStowen.so), copied from
# its Release build folder. An older build's own bench ends its steps as
# that bench did (benches before the engine's draw probe was waited for
# could end a step before its draw): build it with this tree's
# bench/control_pan_bench.cpp. The two run by turns, ROUNDS times (default 5),
# each a fresh process; printed: each run's median step (wall time, and the
# process's CPU time per step, all threads) with the load average, then the
# median of each side's medians and new / old.
#
# Usage: scripts/pan-compare.sh OLD [build-folder]   (default build/bench)
set -euo pipefail
cd "$(dirname "$0")/.."
old=$(realpath "$1")
build=${2:-${BENCH_BUILD_DIR:-build/bench}}
rounds=${ROUNDS:-5}
bench="$build/bench/control_pan_bench"
[ -x "$old" -a -f "$old" ] || [ -f "$old/libVistrel.so" ] || { echo "$old is no bench and holds no libVistrel.so" >&2; exit 1; }
cmake --build "$build" --target Vistrel control_pan_bench >/dev/null
export QT_QPA_PLATFORM=offscreen

median_ms() {  # one run: the median step's wall and CPU ms, from the JSON report
  python3 -c 'import json,sys
d=json.load(sys.stdin)
m=[b for b in d["benchmarks"] if b.get("aggregate_name")=="median"][0]
print(m["real_time"], m["cpu_ms"])'
}
run() {  # old|new
  if [ "$1" = old ] && [ -f "$old" ]; then
    "$old" --benchmark_filter='BM_PanStep/' --benchmark_format=json 2>/dev/null | median_ms
  elif [ "$1" = old ]; then
    LD_LIBRARY_PATH="$old${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" PN_BENCH_VISTREL="$old/libVistrel.so" \
      "$bench" --benchmark_filter='BM_PanStep/' --benchmark_format=json 2>/dev/null | median_ms
  else
    "$bench" --benchmark_filter='BM_PanStep/' --benchmark_format=json 2>/dev/null | median_ms
  fi
}

olds=() news=() oldcpu=() newcpu=()
for ((i = 1; i <= rounds; i++)); do
  read -r o oc < <(run old); read -r n nc < <(run new)
  olds+=("$o"); news+=("$n"); oldcpu+=("$oc"); newcpu+=("$nc")
  printf 'round %d: old %.2f ms (CPU %.2f), new %.2f ms (CPU %.2f), load %s\n' "$i" "$o" "$oc" "$n" "$nc" \
    "$(cut -d' ' -f1 /proc/loadavg)"
done
python3 - "${olds[*]}" "${news[*]}" "${oldcpu[*]}" "${newcpu[*]}" <<'EOF'
import statistics, sys
med = lambda s: statistics.median(float(x) for x in s.split())
old, new, oc, nc = (med(a) for a in sys.argv[1:5])
print(f"pan step median: old {old:.2f} ms, new {new:.2f} ms, new/old {new / old:.2f}")
print(f"CPU per step median: old {oc:.2f} ms, new {nc:.2f} ms, new/old {nc / oc:.2f}")
EOF
