#!/usr/bin/env bash
# Runs the speed comparisons side by side and prints each ratio:
#   - the map control's pan step and full redraw against a memcpy of the view,
#   - the drawing layer's full-view primitives against memcpy/memset,
#   - Stowen against SQLite's R*Tree on the same points and rectangles,
#   - Parsora's CSV import against ogr2ogr on the same file,
#   - the frame cache index's update and eviction.
# Installs what the comparisons need (the project's packages, SQLite's
# development files, GDAL's tools), builds the benchmarks in Release in
# build/bench and runs them one after another, so they do not share the
# machine. Usage: scripts/bench-compare.sh [name-pattern]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
extra=(libsqlite3-dev gdal-bin)
missing=()
for p in "${extra[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

build=${BENCH_BUILD_DIR:-build/bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPN_BENCH=ON >/dev/null
benches=(draw_primitives_bench control_pan_bench engine_draw_bench stowen_bench parsora_bench cache_index_bench)
cmake --build "$build" -j "$(nproc)" --target "${benches[@]}"

pattern=${1:-}
export QT_QPA_PLATFORM=offscreen
for b in "${benches[@]}"; do
  if [ -n "$pattern" ] && [[ "$b" != *"$pattern"* ]]; then continue; fi
  echo "=== $b"
  "$build/bench/$b" --benchmark_counters_tabular=true
done
