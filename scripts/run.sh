#!/usr/bin/env bash
# Installs what is missing, builds, and starts Korvex.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
if [ -x build/app/korvex ]; then
  exec build/app/korvex "$@"
fi
exec build/cli/korvex-cli --list
