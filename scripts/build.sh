#!/usr/bin/env bash
# Configures and builds Korvex into build/ (window, korvex-cli and tests) with
# the "default" preset of CMakePresets.json; extra arguments go to the
# configure step (e.g. -DKORVEX_BUILD_APP=OFF, or -DKORVEX_BUILD_TESTS=OFF as
# scripts/run.sh builds).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default "$@" >/dev/null
cmake --build --preset default
