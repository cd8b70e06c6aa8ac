#!/usr/bin/env bash
# Installs what building, running and testing Korvex needs on Debian 12 (as root).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libmbedtls-dev libssl-dev openssl libicu-dev
  qt6-base-dev libgl-dev fonts-noto-cjk
  libgtest-dev libgmock-dev libbenchmark-dev libgmp-dev zlib1g-dev srecord
  clang libclang-rt-14-dev
  xvfb xauth x11-utils imagemagick python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
