#!/usr/bin/env bash
# Builds the Release tree and the Debian package: build/korvex_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
(cd build-release && cpack -G DEB >/dev/null)
mkdir -p build
deb=$(ls build-release/package/korvex_*.deb)
cp "$deb" build/
echo "build/$(basename "$deb")"
