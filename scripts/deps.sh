#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing. Packages named as
# arguments are added (a CI stage that needs more than the build, say).
set -euo pipefail
PACKAGES="build-essential cmake ninja-build pkg-config git libgtest-dev libgmock-dev googletest libbenchmark-dev
  nlohmann-json3-dev libsqlite3-dev libstb-dev libcli11-dev libfontconfig-dev libfreetype-dev zlib1g-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  fonts-noto-cjk fonts-noto-color-emoji sox libharfbuzz-dev libsox-fmt-base
  xdg-utils $*"
missing=()
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
