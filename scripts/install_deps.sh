#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, test and run the client.
# Only missing packages are installed, so a machine that has them all is not slowed down.
set -euo pipefail
PACKAGES=(
  cmake ninja-build g++ pkg-config clang-16 lld-16 libclang-rt-16-dev llvm-16 ccache
  qt6-base-dev qt6-base-dev-tools qt6-websockets-dev qt6-svg-dev qt6-pdf-dev qt6-httpserver-dev
  qt6-translations-l10n qt6-l10n-tools
  qcoro-qt6-dev libboost-json1.81-dev qtkeychain-qt6-dev libsecret-1-0 gnome-keyring
  libjpeg62-turbo-dev libpng-dev libgif-dev
  dbus dbus-x11 fonts-noto-cjk fonts-noto-color-emoji xvfb xauth imagemagick curl
  python3 python3-pyatspi at-spi2-core
)
missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
