#!/usr/bin/env bash
# Starts the real Korvex window on a virtual X display (Xvfb) and saves a
# screenshot of it, by default to docs/screenshot.png.
#   bash scripts/screenshot.sh [output.png]
#   bash scripts/screenshot.sh --grown [output.png]
#   bash scripts/screenshot.sh --map [output.png]
# --grown shows the window as it is made larger on a 1920x1080 desktop
# (1600x1000, by X11's -geometry), by default to docs/screenshot-grown.png.
# --fields chooses AES_GCM by the find line (Ctrl+F, its alias, Enter), so
# that every box's label names what the item takes, by default to
# docs/screenshot-fields.png.
# --map runs "镜像信息" on its example (the program itself, an ELF file) by
# the keyboard and saves the memory map window beside the main one, the
# pointer over the bar, by default to docs/screenshot-map.png.
# Needs xvfb, xauth, imagemagick and xdotool (scripts/setup.sh installs them)
# and a built build/app/korvex (scripts/build.sh); KORVEX_BIN picks another
# binary.
set -euo pipefail

# Inside the virtual display (the script runs itself there): start the window,
# wait until it is mapped, grab it, end it.
if [ "${1:-}" = "--on-display" ]; then
  bin=$2 out=$3 geometry=${4:-} map=${5:-} tries=0
  QT_QPA_PLATFORM=xcb "$bin" ${geometry:+-geometry "$geometry"} &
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
  if [ "$map" = fields ]; then
    xdotool key ctrl+f; sleep 0.3
    xdotool type aes-gcm; sleep 0.3
    xdotool key Return; sleep 0.5
    # The pointer over InputH's label shows its rule as a tooltip.
    xdotool mousemove 330 530; sleep 2
    import -window root -trim +repage "$out"
    exit 0
  fi
  if [ -n "$map" ]; then
    # Ctrl+F, the item's alias, Enter chooses it; Tab from the Item list is
    # StartCalc, Space presses it.
    xdotool key ctrl+f; sleep 0.3
    xdotool type image-info; sleep 0.3
    xdotool key Return; sleep 0.5
    xdotool key Tab; sleep 0.2
    xdotool key space
    win=
    until win=$(xdotool search --name '镜像信息 map' 2>/dev/null | head -1) && [ -n "$win" ]; do
      tries=$((tries + 1))
      if [ "$tries" -gt 150 ]; then
        echo "the map window did not appear" >&2
        exit 1
      fi
      sleep 0.2
    done
    sleep 1
    # The pointer a third of the way along the bar, to show what it names.
    eval "$(xdotool getwindowgeometry --shell "$win")"
    xdotool mousemove --window "$win" $((WIDTH / 3)) $((HEIGHT / 2))
    sleep 1
    import -window "$win" "$out"
    exit 0
  fi
  import -window root -trim +repage "$out"
  exit 0
fi

cd "$(dirname "$0")/.."

screen=1024x768x24 geometry= default=docs/screenshot.png map=
if [ "${1:-}" = "--grown" ]; then
  shift
  screen=1920x1080x24 geometry=1600x1000+0+0 default=docs/screenshot-grown.png
elif [ "${1:-}" = "--fields" ]; then
  shift
  default=docs/screenshot-fields.png map=fields
elif [ "${1:-}" = "--map" ]; then
  shift
  screen=1920x1080x24 geometry=+0+0 default=docs/screenshot-map.png map=map
fi
out=${1:-$default}
bin=${KORVEX_BIN:-build/app/korvex}
if [ ! -x "$bin" ]; then
  echo "no $bin: build it first (bash scripts/build.sh)" >&2
  exit 1
fi
mkdir -p "$(dirname "$out")"
out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")

xvfb-run --auto-servernum --server-args="-screen 0 $screen -br" \
  bash "$(pwd)/scripts/screenshot.sh" --on-display "$bin" "$out" "$geometry" "$map"
echo "saved $out"
