#!/usr/bin/env bash
# Starts the real Korvex window on a virtual X display (Xvfb) and saves a
# screenshot of it, by default to docs/screenshot.png.
#   bash scripts/screenshot.sh [output.png]
# Needs xvfb, xauth and imagemagick (scripts/setup.sh installs them) and a
# built build/app/korvex (scripts/build.sh); KORVEX_BIN picks another binary.
set -euo pipefail

# Inside the virtual display (the script runs itself there): start the window,
# wait until it is mapped, grab it, end it.
if [ "${1:-}" = "--on-display" ]; then
  bin=$2 out=$3 tries=0
  QT_QPA_PLATFORM=xcb "$bin" &
  pid=$!
  trap 'kill "$pid" 2>/dev/null || true' EXIT
  # The root window is plain black (-br) until the window is mapped and
  # painted; the grab is trimmed to the window.
  until import -window root -trim +repage "$out" 2>/dev/null &&
        [ "$(identify -format %k "$out")" -gt 1 ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ] || ! kill -0 "$pid" 2>/dev/null; then
      echo "the Korvex window did not appear" >&2
      exit 1
    fi
    sleep 0.2
  done
  # A moment for the first paint to finish, then grab again.
  sleep 1
  import -window root -trim +repage "$out"
  exit 0
fi

cd "$(dirname "$0")/.."

out=${1:-docs/screenshot.png}
bin=${KORVEX_BIN:-build/app/korvex}
if [ ! -x "$bin" ]; then
  echo "no $bin: build it first (bash scripts/build.sh)" >&2
  exit 1
fi
mkdir -p "$(dirname "$out")"
out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")

xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24 -br" \
  bash "$(pwd)/scripts/screenshot.sh" --on-display "$bin" "$out"
echo "saved $out"
