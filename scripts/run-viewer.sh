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
# VIEWER_ARGS, for example VIEWER_ARGS="--grab --scale 5000". VIEWER_ROUTE=car
# or VIEWER_ROUTE=walk searches a route across the world at the test
# service and shows it (VIEWER_ROUTE_FROM and VIEWER_ROUTE_TO as "lon,lat"
# in milliseconds of arc change its ends).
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

route_args=()
if [ -n "${VIEWER_ROUTE:-}" ]; then
  case "$VIEWER_ROUTE" in
    car) cgi=SrchRoute.cgi kind=1 file="$sandbox/cache/RouteResult/RouteResult.dat" ;;
    walk) cgi=SrchPRoute.cgi kind=2 file="$sandbox/cache/PRouteResult.dat" ;;
    *) echo "run-viewer: VIEWER_ROUTE is car or walk" >&2; exit 2 ;;
  esac
  from="${VIEWER_ROUTE_FROM:-502870000,128418000}"
  to="${VIEWER_ROUTE_TO:-502965000,128476000}"
  mkdir -p "$(dirname "$file")"
  # The answer is an 8-byte head {code, value} and the route file.
  python3 - "http://$server/cgi-bin/$cgi?cid=C1&sid=S1&aid=A1&stx=${from%,*}&sty=${from#*,}&edx=${to%,*}&edy=${to#*,}&stt=0" "$file" <<'PY'
import struct, sys, urllib.request
body = urllib.request.urlopen(sys.argv[1]).read()
code = struct.unpack_from("<i", body)[0]
if code != 0:
    sys.exit("run-viewer: the route search answered %d" % code)
open(sys.argv[2], "wb").write(body[8:])
PY
  route_args=(--route "$file" --route-kind "$kind")
fi

# The world's current traffic from the service, stored as the program stores
# it (the answer without its 8-byte head), for the viewer to show.
mkdir -p "$sandbox/cache/VICSMap"
python3 - "http://$server/cgi-bin/SrchVICS.cgi?cid=demo&sid=demo&aid=demo&bo=L&ld2=533945&ru2=533945&odt=11113&edt=7" \
  "$sandbox/cache/VICSMap/vics.dat" <<'PY'
import sys, urllib.request
opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
open(sys.argv[2], "wb").write(opener.open(sys.argv[1]).read()[8:])
PY

# shellcheck disable=SC2086
"$build/mapctrl/tools/map_viewer/map_viewer" --server "$server" --cache "$sandbox/cache" "${route_args[@]}" \
  --traffic "$sandbox/cache/VICSMap/vics.dat" ${VIEWER_ARGS:-}
