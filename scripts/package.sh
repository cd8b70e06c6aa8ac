#!/usr/bin/env bash
# Builds the Release tree and the Debian package: build/korvex_<version>_<arch>.deb.
# Compiled with Debian's hardening flags, as dpkg-buildflags gives them
# (fortify, stack protector, format checks, full RELRO with BIND_NOW); the
# release preset carries the same flags for builds by hand.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh package
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cppflags=$(flags CPPFLAGS)
cmake --preset release \
  -DCMAKE_C_FLAGS="$(flags CFLAGS) $cppflags" \
  -DCMAKE_CXX_FLAGS="$(flags CXXFLAGS) $cppflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" \
  -DCMAKE_SHARED_LINKER_FLAGS="$(flags LDFLAGS)" >/dev/null
cmake --build --preset release
(cd build-release && cpack -G DEB >/dev/null)
mkdir -p build
deb=$(ls build-release/package/korvex_*.deb)
cp "$deb" build/
echo "build/$(basename "$deb")"
