#!/usr/bin/env bash
# Runs PelmaroNavi against the local test service with the synthetic world:
# installs the packages the build needs, builds, starts the service, prepares
# a sandbox install pointed at it (Serverinfo.ini, Service.dat, the
# program's own skin, icons and detail page templates, the world's map
# definitions, the map
# control's pictures), registers
# the map control library into the sandbox registry, starts the program and
# stops the service when the program ends. The sandbox's saved login
# ("taro") logs in by itself; the account "demo" / "demo" works as well;
# cancelling the login starts offline.
# The sandbox is removed afterwards unless KEEP=1. It needs a graphical
# session (DISPLAY or WAYLAND_DISPLAY).
#
#   BUILD_DIR=build/demo scripts/run-navi.sh [program arguments]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build/demo}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac

say() { echo "run-navi.sh: $*"; }
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run-navi.sh: PelmaroNavi opens a window and needs a graphical session;" >&2
  echo "run-navi.sh: neither DISPLAY nor WAYLAND_DISPLAY is set." >&2
  exit 1
fi

say "installing the packages the build needs"
bash "$root/scripts/install-deps.sh"
say "building in $build"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug
fi
targets=(PelmaroNavi Vistrel Debrix render_view make_control_resources pn_test_service_main pn_register_component make_program_data)
cmake --build "$build" --target "${targets[@]}" -j "${JOBS:-3}"

sandbox="$(mktemp -d "${TMPDIR:-/tmp}/pelmaro-navi.XXXXXX")"
service_out="$sandbox/service.out"
service_pid=""
navi_pid=""
cleanup() {
  if [ -n "$navi_pid" ]; then
    kill "$navi_pid" 2>/dev/null || true
    wait "$navi_pid" 2>/dev/null || true
  fi
  if [ -n "$service_pid" ]; then
    kill "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
  if [ "${KEEP:-0}" != 1 ]; then rm -rf "$sandbox"; else echo "sandbox kept: $sandbox"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Qt wants a private runtime folder; give it one when the session has none.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$sandbox/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
fi

# The service prints its port, the certificate file of its locator service
# (HTTPS), then the Service.dat text of the map services.
"$build/tests/service/pn_test_service_main" --map > "$service_out" &
service_pid=$!
for _ in $(seq 1 100); do
  [ -s "$service_out" ] && grep -q '</' "$service_out" && break
  sleep 0.1
done
port="$(head -n 1 "$service_out")"
[ -n "$port" ] || { echo "the test service did not start" >&2; exit 1; }
host="127.0.0.1:$port"
say "test service on $host"

install="$sandbox/root"
cp -a "$root/tests/fixtures/install" "$install"
locator_ca="$(sed -n 2p "$service_out")"
tail -n +3 "$service_out" > "$install/Bin/Service.dat"
printf '[NETINFO]\r\nAuth_CID=10001\r\nAuth_SID=20001\r\nVICSAuth_CID=0001000070\r\nVICSAuth_SID=00400\r\nEnv_CID=10005\r\nEnv_SID=20005\r\nMap_CID=10002\r\nMap_SID=20002\r\nSearch_CID=10003\r\nSearch_SID=20003\r\nMyBox_CID=10004\r\nMyBox_SID=20004\r\n[SERVERINFO]\r\nSecureFlag=0\r\nAuth_Server=%s\r\nAuth_SecureServer=%s\r\nEnv_Server=%s\r\nTrustedCAFile=%s\r\n[VERSION]\r\nClientVersion=615\r\n[CGI]\r\nlogin=login_test\r\nlogout=user_logout\r\n[LOG]\r\ninilog=1\r\n' \
  "$host" "$host" "$host" "$locator_ca" > "$install/Bin/Serverinfo.ini"

# Open the map over the synthetic world (139°41'42" E, 35°40'42" N), and
# the service's start page as the start address.
sed -i -e 's/^"Longitude"=dword:.*/"Longitude"=dword:1df9acf0/' \
  -e 's/^"Latitude"=dword:.*/"Latitude"=dword:07a7de90/' \
  -e "s|^\"StartURL\"=.*|\"StartURL\"=\"http://$host/navi/start.html\"|" "$install/Registry/user.reg"

export PELMARO_SANDBOX="$install"
say "preparing the sandbox install in $install"
# The program's own skin, icons, page templates and data files (the MapCode
# zone table among them); the skin's web page and browser palette buttons
# open the service's start page.
rm -rf "$install/Skin/"*
"$build/app/data/make_program_data" "$install" "http://$host/navi/start.html?uid=&lon=&lat="
# The synthetic world's map definitions into the program folder, and a first
# view into the cache.
"$build/mapctrl/tools/render_view" --world --server "$host" --cache "$sandbox/cache" --out "$sandbox/first.png" >/dev/null
# The map control's pictures (marks, icon strip) into the program folder.
"$build/mapctrl/tools/make_control_resources" "$install/Bin"
library="$(find "$build" -name 'libVistrel.so' -print -quit)"
if [ -n "$library" ]; then
  "$build/app/frame/pn_register_component" "$library"
else
  echo "the map control library is not built: the map view stays empty" >&2
fi

unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY
say "opening the PelmaroNavi window (close it to stop the service)"
"$build/app/frame/PelmaroNavi" "$@" &
navi_pid=$!
status=0
wait "$navi_pid" || status=$?
navi_pid=""
exit "$status"
