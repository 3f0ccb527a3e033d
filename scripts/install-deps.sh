#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test the project.
# Safe to run repeatedly: it only calls apt-get when something is missing.
set -euo pipefail

# clang builds everything (scripts/configure.sh) with lld; libclang-rt-dev
# holds its sanitizer and libFuzzer runtimes, llvm the symbolizer that puts
# file and line into sanitizer reports. The checks on a real display run
# under Xvfb with the window manager openbox and type with xdotool;
# libxcb1-dev lets the windows and those checks talk X directly; ImageMagick's
# import reads the screen buffer for screenshots (README).
# stress-ng keeps the cores busy for scripts/test-under-load.sh.
# libgl1-mesa-dri: Mesa's GL drivers, as on a Debian desktop, so that CI
# checks that the tests keep GL out (QT_XCB_GL_INTEGRATION=none in every
# test's environment, cmake/PelmaroHelpers.cmake), and that the demo runs
# both with the drivers and with Mesa kept from finding them (the program's
# display check).
packages=(
  build-essential cmake ninja-build ccache clang lld libclang-rt-dev llvm pkg-config python3
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  qt6-base-dev libqt6printsupport6 libcurl4-openssl-dev
  libxml2-dev libxslt1-dev libjpeg-dev libpng-dev zlib1g-dev
  fonts-ipafont-gothic locales poppler-utils xdg-utils
  libcpp-httplib-dev libssl-dev
  qt6-webengine-dev qt6-translations-l10n xvfb openbox xdotool libxcb1-dev imagemagick stress-ng
  libgl1-mesa-dri
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
