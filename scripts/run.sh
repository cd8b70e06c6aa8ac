#!/usr/bin/env bash
# Installs what building and running need, builds the window and korvex-cli
# (no tests), and starts Korvex. scripts/test.sh adds the tests and their tools.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh run
# The code of the tested build (-O2 -DNDEBUG) without its debug information,
# which takes a third of the compile time; test.sh builds with it again.
bash scripts/build.sh -DKORVEX_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
if [ -x build/app/korvex ]; then
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec build/app/korvex "$@"
  fi
  echo "No display here (DISPLAY is not set): the window needs one." >&2
  echo "The same items run headless; for example: build/cli/korvex-cli --example crc16" >&2
fi
exec build/cli/korvex-cli --list
