#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the game need.
# Idempotent, and quiet when everything is present.  Runs as root or via sudo.
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  libsdl2-dev libx11-dev libvorbis-dev libfreetype-dev libfontconfig-dev fonts-ipafont-gothic
  libgtest-dev libbenchmark-dev clang libclang-rt-14-dev
  xvfb xauth x11-utils xdotool imagemagick openbox
  xfonts-base  # the X11 message box draws with core X fonts
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
