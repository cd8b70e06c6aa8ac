#!/usr/bin/env bash
# Start-up in instructions: the window and the bare Qt window of
# bench/startup/bare_window.cpp, each under callgrind on Xvfb, counted from
# launch until the window is mapped and viewable (callgrind dumps its counts
# at that moment). Unlike the wall clock and the CPU time of
# bench/startup-time.sh, the count does not move with other load on the
# machine, so it is the figure to compare on a shared machine.
#   bench/startup-instructions.sh [RUNS]   default 2 runs of each, alternating
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-2}
app=${KORVEX_APP:-build/app/korvex}
bare=${KORVEX_BARE:-build-bench/bench/bench_bare_window}
for tool in valgrind callgrind_control Xvfb xwininfo; do
  command -v "$tool" >/dev/null || { echo "startup-instructions: $tool is missing" >&2; exit 1; }
done
[ -x "$app" ] || { echo "startup-instructions: $app not built" >&2; exit 1; }
[ -x "$bare" ] || { echo "startup-instructions: $bare not built" >&2; exit 1; }

display=:96
work=$(mktemp -d)
Xvfb "$display" -screen 0 1280x900x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
sleep 1

# Instructions from launch until the window named $2 is viewable.
count() {
  local pid dump
  DISPLAY=$display valgrind --tool=callgrind --callgrind-out-file="$work/out.%p" "$1" >/dev/null 2>&1 &
  pid=$!
  until DISPLAY=$display xwininfo -name "$2" 2>/dev/null | grep -q IsViewable; do
    sleep 0.1
    kill -0 "$pid" 2>/dev/null || { echo "startup-instructions: $1 ended early" >&2; exit 1; }
  done
  callgrind_control -d "$pid" >/dev/null 2>&1
  dump="$work/out.$pid.1"
  for _ in $(seq 100); do [ -s "$dump" ] && grep -q '^summary' "$dump" && break; sleep 0.1; done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk '/^summary:/ {print $2}' "$dump"
}

win=() bare_counts=()
for i in $(seq "$runs"); do
  bare_counts+=("$(count "$bare" KorvexBare)")
  win+=("$(count "$app" Korvex)")
done
for i in $(seq 0 $((runs - 1))); do
  awk -v w="${win[$i]}" -v b="${bare_counts[$i]}" \
    'BEGIN {printf "run %d: window %.1f M instructions, bare Qt window %.1f M, ratio %.3f\n", '"$i"' + 1, w / 1e6, b / 1e6, w / b}'
done
