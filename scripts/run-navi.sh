#!/usr/bin/env bash
# Runs PelmaroNavi against the local test service with the synthetic world:
# installs the packages the build needs, builds, starts the service, prepares
# a sandbox install pointed at it (Serverinfo.ini, Service.dat, the
# program's own skin, icons and detail page templates, the world's map
# definitions, the map
# control's pictures), registers
# the map control library into a new sandbox's registry, starts the program and
# stops the service when the program ends. The sandbox's saved login
# ("taro") logs in by itself; the account "demo" / "demo" works as well;
# cancelling the login starts offline.
# The sandbox is removed afterwards unless KEEP=1. It needs a graphical
# session (DISPLAY or WAYLAND_DISPLAY).
#
# The test service keeps the accounts' favourites, folders and groups in the
# sandbox ("service" folder), so a kept sandbox started again with SANDBOX=
# shows what the user saved, with the program's settings, cache and local
# files of the last run. The service offers no program update unless
# UPDATE=1, and no data package unless PACKAGES=1. As root, Qt WebEngine's sandbox is switched off for this run, so
# that the browser palette can show the service's pages.
#
#   BUILD_DIR=build/demo scripts/run-navi.sh [program arguments]
#   BUILD_TYPE=Debug scripts/run-navi.sh  a new build folder as Debug (default Release)
#   KEEP=1 scripts/run-navi.sh           keeps the sandbox and prints its folder
#   SANDBOX=<that folder> scripts/run-navi.sh   starts again with it (kept again)
#   UPDATE=1 scripts/run-navi.sh         the service offers a newer program,
#                                        whose installer it serves itself (slowly,
#                                        so that the download can be watched and
#                                        cancelled): a plain text that installs
#                                        nothing, which the program hands to the
#                                        desktop to open
#   PACKAGES=1 scripts/run-navi.sh       the service offers a newer genre icon set
#                                        (the demo's icons drawn as squares),
#                                        which an online start installs
#   BUILT=1 BUILD_DIR=<built folder> scripts/run-navi.sh   no package check and
#                                        no build (the display checks run it so)
#   PELMARO_CACHE_LIMIT_BYTES=150000 scripts/run-navi.sh   the map cache's limit
#                                        in bytes for this run: the world is far
#                                        smaller than the settings' smallest
#                                        limit, and this lets an eviction run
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

if [ "${BUILT:-0}" != 1 ]; then
  say "installing the packages the build needs"
  bash "$root/scripts/install-deps.sh"
  say "building in $build"
  # A new build folder is configured as Release (what a user runs) unless
  # BUILD_TYPE says otherwise; an existing one keeps its type.
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}"
  fi
  targets=(PelmaroNavi Vistrel Debrix render_view make_control_resources pn_test_service_main pn_register_component make_program_data)
  cmake --build "$build" --target "${targets[@]}" -j "${JOBS:-3}"
fi

again=0
if [ -n "${SANDBOX:-}" ]; then
  if [ ! -d "$SANDBOX/root/Bin" ]; then
    echo "run-navi.sh: $SANDBOX is no sandbox of an earlier run (no root/Bin in it)" >&2
    exit 1
  fi
  sandbox="$(cd "$SANDBOX" && pwd)"
  again=1
  KEEP=1
else
  sandbox="$(mktemp -d "${TMPDIR:-/tmp}/pelmaro-navi.XXXXXX")"
fi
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
  if [ "${KEEP:-0}" != 1 ]; then
    rm -rf "$sandbox"
  else
    echo "sandbox kept: $sandbox"
    echo "start again with it: SANDBOX=$sandbox $0"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Qt wants a private runtime folder; give it one when the session has none.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$sandbox/runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi

# The service speaks https, as the program asks by default: it prints its
# port, its certificate file, that of its locator service, the port of the
# plain-http service of the browser palette's pages, then the Service.dat
# text of the map services.
mkdir -p "$sandbox/service"
service_args=(--https --map --data "$sandbox/service")
if [ "${UPDATE:-0}" = 1 ]; then service_args+=(--offer-update); fi
if [ "${PACKAGES:-0}" = 1 ]; then service_args+=(--offer-packages); fi
"$build/tests/service/pn_test_service_main" "${service_args[@]}" > "$service_out" &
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
if [ "$again" = 0 ]; then cp -a "$root/tests/fixtures/install" "$install"; fi
# The program trusts the service's own certificates (this run's), as an
# install trusts its service's authority.
trusted="$sandbox/service/trusted.pem"
cat "$(sed -n 2p "$service_out")" "$(sed -n 3p "$service_out")" > "$trusted"
pages="127.0.0.1:$(sed -n 4p "$service_out")"
tail -n +5 "$service_out" > "$install/Bin/Service.dat"
printf '[NETINFO]\r\nAuth_CID=10001\r\nAuth_SID=20001\r\nVICSAuth_CID=0001000070\r\nVICSAuth_SID=00400\r\nEnv_CID=10005\r\nEnv_SID=20005\r\nMap_CID=10002\r\nMap_SID=20002\r\nSearch_CID=10003\r\nSearch_SID=20003\r\nMyBox_CID=10004\r\nMyBox_SID=20004\r\n[SERVERINFO]\r\nAuth_Server=%s\r\nAuth_SecureServer=%s\r\nEnv_Server=%s\r\nTrustedCAFile=%s\r\n[VERSION]\r\nClientVersion=615\r\n[CGI]\r\nlogin=login_test\r\nlogout=user_logout\r\n[LOG]\r\ninilog=1\r\n' \
  "$host" "$host" "$host" "$trusted" > "$install/Bin/Serverinfo.ini"

# The first run opens the map over the synthetic world (139°41'42" E,
# 35°40'42" N); a run again keeps where the user left it. Every run points
# the start address at this run's service.
# The test install's registry holds edge values for the tests; the demo
# starts as a fresh install would: the centre mark on (it marks the place a
# search found), a home position in the world, no saved places of the
# floating windows (the group window and the one-click bar open where the
# program puts them first), the program's own drag mode, no folder of its
# own for the maps along a route (they go into the map's cache until the
# person names one), and requests over https (the install's SecureFlag,
# which Serverinfo.ini leaves as it is).
if [ "$again" = 0 ]; then
  sed -i -e '/^"MapScrollMode"=/d' "$install/Registry/machine.reg"
  sed -i -e 's/^"Longitude"=dword:.*/"Longitude"=dword:1df9acf0/' \
    -e 's/^"Latitude"=dword:.*/"Latitude"=dword:07a7de90/' \
    -e 's/^"HomeLon"=dword:.*/"HomeLon"=dword:1df9acf0/' \
    -e 's/^"HomeLat"=dword:.*/"HomeLat"=dword:07a7de90/' \
    -e 's/^"LayerIndex"=dword:.*/"LayerIndex"=dword:00000000/' \
    -e '/^"CenterFlag"=/d' -e '/^"GroupBoxDlgPos"=/d' -e '/^"ToolBarX"=/d' -e '/^"ToolBarY"=/d' \
    -e '/^"RouteDLDir"=/d' \
    "$install/Registry/user.reg"
fi
sed -i -e "s|^\"StartURL\"=.*|\"StartURL\"=\"http://$pages/navi/start.html\"|" "$install/Registry/user.reg"

export PELMARO_SANDBOX="$install"
# The file dialogs start in the user's own documents folder, not the
# sandbox's (the desktop's name for it, else "Documents" in the home
# folder), unless PELMARO_DOCUMENTS_DIR names another.
if [ -z "${PELMARO_DOCUMENTS_DIR:-}" ]; then
  documents="$(xdg-user-dir DOCUMENTS 2>/dev/null || true)"
  [ -n "$documents" ] && [ -d "$documents" ] || documents="$HOME/Documents"
  [ -d "$documents" ] || documents="$HOME"
  export PELMARO_DOCUMENTS_DIR="$documents"
fi
say "preparing the sandbox install in $install"
# The program's own skin, icons, page templates and data files (the MapCode
# zone table among them); the skin's web page and browser palette buttons
# open the service's start page.
start_page="http://$pages/navi/start.html?uid=&lon=&lat="
# The program's own skin is written afresh; a skin the user added to a kept
# sandbox stays. The test install's second skin folder ("Simple") holds no
# skin (no definition file): the demo offers only the program's own skin.
rm -rf "$install/Skin/Cool Black"
if [ -d "$install/Skin/Simple" ] && [ -z "$(find "$install/Skin/Simple" -mindepth 1 ! -name .keep -print -quit)" ]; then
  rm -rf "$install/Skin/Simple"
fi
"$build/app/data/make_program_data" "$install" "$start_page"
# The browser palette's start-up page (the boot-up notice's and the
# settings' "open at start" choice) is that page too, and the settings show
# that choice with its own words (the ini is CP932). The map's item menu is
# on, as the program's own default has it (the test install switches it off).
auto_run="$(printf '%s' 'ブラウザパレット,起動時に表示する' | iconv -f UTF-8 -t CP932)"
ini="$install/Bin/PelmaroNavi.ini"
while IFS= read -r line || [ -n "$line" ]; do
  case "$line" in
    Button1=*) printf 'Button1=%s\r\n' "$start_page" ;;
    Button2=*) printf 'Button2=%s\r\n' "$start_page" ;;
    BPAutoRun=*) printf 'BPAutoRun=%s\r\n' "$auto_run" ;;
    context=*) printf 'context=1\r\n' ;;
    *) printf '%s\n' "$line" ;;
  esac
done < "$ini" > "$ini.new"
mv "$ini.new" "$ini"
# The map's two colour sets (地図表示色設定 and the 地図色 button): the
# world's definitions below write "Layer00.inf" and "Layer01.inf"; their
# names as the settings list them (CP932).
printf '[LAYER]\r\nLayerIniNum=2\r\nLayerFile1=%s\r\nLayerFile2=%s\r\n' \
  "$(printf '%s' '標準' | iconv -f UTF-8 -t CP932)" "$(printf '%s' '夜間' | iconv -f UTF-8 -t CP932)" \
  > "$install/Bin/LayerName.inf"
# The synthetic world's map definitions into the program folder (the
# program downloads the map itself, as into a new install's empty cache).
# The tool runs in a scratch sandbox of its own, given only the program
# folder: nothing but the program opens the user's data (a store the tool
# opened would be repaired, and a damage kept aside, before the program
# could tell the user of it).
scratch="$sandbox/render-view"
rm -rf "$scratch"
mkdir -p "$scratch"
PELMARO_SANDBOX="$scratch" "$build/mapctrl/tools/render_view" --world --program "$install/Bin" \
  --cache "$scratch/cache" --out "$scratch/first.png" >/dev/null
rm -rf "$scratch"
# The map control's pictures (marks, icon strip) into the program folder.
"$build/mapctrl/tools/make_control_resources" "$install/Bin"
# The programs and libraries of the build are linked into the install's
# folders, where an installed copy keeps them (Bin, and Tool for Debrix):
# the program runs from there, and Debrix's report lists the files that run.
mkdir -p "$install/Tool"
for built in app/frame/PelmaroNavi app/frame/pn_register_component platform/libpn_platform_core.so \
  platform/libpn_platform_gui.so platform/libpn_platform_web.so mapctrl/engine/libVistrel.so \
  exchange/libParsora.so importstore/libStowen.so; do
  if [ -e "$build/$built" ]; then ln -sfn "$build/$built" "$install/Bin/$(basename "$built")"; fi
done
if [ -e "$build/supporttool/Debrix" ]; then ln -sfn "$build/supporttool/Debrix" "$install/Tool/Debrix"; fi
# The map control is registered into a new sandbox alone: a kept sandbox
# has its registration already, and nothing but the program opens the
# settings it holds (a damaged settings file is the program's to keep aside
# and tell, not a tool's to mend before the program starts).
library="$install/Bin/libVistrel.so"
[ -e "$library" ] || library="$(find "$build" -name 'libVistrel.so' -print -quit)"
if [ -z "$library" ]; then
  echo "the map control library is not built: the map view stays empty" >&2
elif [ "$again" = 0 ]; then
  "$install/Bin/pn_register_component" "$library"
fi

unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY
# Qt WebEngine refuses to start its renderer as root with its sandbox on:
# switched off for this demo run alone.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
# A build with AddressSanitizer (build/test) would stop when Qt WebEngine
# frees one of its own objects with a mismatched size as the browser palette
# closes; that check is off for the demo.
export ASAN_OPTIONS="new_delete_type_mismatch=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
say "opening the PelmaroNavi window (close it to stop the service)"
"$install/Bin/PelmaroNavi" "$@" &
navi_pid=$!
status=0
wait "$navi_pid" || status=$?
navi_pid=""
exit "$status"
