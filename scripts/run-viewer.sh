#!/usr/bin/env bash
# Shows the map control in a window on the synthetic test world: starts the
# local test service with the world's map data, writes the world's map
# definitions and the map control's pictures into a sandbox, starts the map
# viewer on that sandbox with the world's current traffic from the service,
# and stops the service when the viewer exits.
#
# Usage: scripts/run-viewer.sh [build folder]   (default build/dev, configured
# with the tests). VIEWER_SANDBOX names the sandbox folder (default: a new
# temporary folder, removed afterwards); extra viewer options go in
# VIEWER_ARGS, for example VIEWER_ARGS="--grab --scale 5000".
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/dev}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
cmake --build "$build" --target pn_test_service_main render_view make_control_resources map_viewer -j"${JOBS:-3}"

if [ -n "${VIEWER_SANDBOX:-}" ]; then
  sandbox="$VIEWER_SANDBOX"
  mkdir -p "$sandbox"
  keep=1
else
  sandbox="$(mktemp -d)"
  keep=0
fi
export PELMARO_SANDBOX="$sandbox"

service_pid=""
cleanup() {
  if [ -n "$service_pid" ]; then
    kill "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
  if [ "$keep" = 0 ]; then rm -rf "$sandbox"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

"$build/tests/service/pn_test_service_main" --map >"$sandbox/service.txt" &
service_pid=$!
port=""
for _ in $(seq 1 100); do
  port="$(head -n 1 "$sandbox/service.txt" 2>/dev/null || true)"
  [ -n "$port" ] && break
  kill -0 "$service_pid" 2>/dev/null || { echo "run-viewer: the test service did not start" >&2; exit 1; }
  sleep 0.1
done
[ -n "$port" ] || { echo "run-viewer: the test service printed no port" >&2; exit 1; }
server="127.0.0.1:$port"
echo "run-viewer: map server $server, sandbox $sandbox"

# The world's definitions into the sandbox's program folder, and a first view into the cache.
"$build/mapctrl/tools/render_view" --world --server "$server" --cache "$sandbox/cache" --out "$sandbox/first.png"
# The map control's pictures (marks, icon strip) into the same program folder.
"$build/mapctrl/tools/make_control_resources" "$sandbox/Bin"

# The world's current traffic from the service, stored as the program stores
# it (the answer without its 8-byte head), for the viewer to show.
mkdir -p "$sandbox/cache/VICSMap"
curl -sf --noproxy '*' "http://$server/cgi-bin/SrchVICS.cgi?cid=demo&sid=demo&aid=demo&bo=L&ld2=533945&ru2=533945&odt=11113&edt=7" \
  | tail -c +9 >"$sandbox/cache/VICSMap/vics.dat"

# shellcheck disable=SC2086
"$build/mapctrl/tools/map_viewer/map_viewer" --server "$server" --cache "$sandbox/cache" \
  --traffic "$sandbox/cache/VICSMap/vics.dat" ${VIEWER_ARGS:-}
