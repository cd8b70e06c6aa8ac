#!/usr/bin/env bash
# Installs what Korvex needs on Debian 12 (as root), by purpose:
#   bash scripts/setup.sh run       building and running the window and korvex-cli
#   bash scripts/setup.sh package   that, plus what building the Debian package needs
#   bash scripts/setup.sh [all]     everything: tests, sanitizers, fuzzing,
#                                   benchmarks, screenshots and the package
set -euo pipefail
purpose=${1:-all}

run=(
  build-essential cmake ninja-build pkg-config
  libmbedtls-dev libssl-dev libicu-dev
  qt6-base-dev libgl-dev fonts-noto-cjk
)
# CPack's DEB generator: dpkg-shlibdeps (dpkg-dev) reads the binaries' types
# with file; dpkg-buildflags gives Debian's hardening flags.
package=(dpkg-dev file)
rest=(
  git openssl python3
  libgtest-dev libgmock-dev libbenchmark-dev libgmp-dev zlib1g-dev srecord dfu-util
  clang libclang-rt-14-dev clang-format clang-tidy valgrind
  xvfb xauth x11-utils imagemagick xdotool
)

case $purpose in
  run) packages=("${run[@]}") ;;
  package) packages=("${run[@]}" "${package[@]}") ;;
  all) packages=("${run[@]}" "${package[@]}" "${rest[@]}") ;;
  *) echo "usage: setup.sh [run|package|all]" >&2; exit 2 ;;
esac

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
