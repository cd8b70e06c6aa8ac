#!/usr/bin/env bash
# Start-up: time from launch until the Korvex window is mapped and viewable
# (under Xvfb, polled with xwininfo), beside a bare Qt window showing the
# same lists, boxes, texts and fonts, and the time of one korvex-cli run.
#   bench/startup-time.sh [RUNS]        default 10 runs of each; prints medians in ms
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10}
app=${KORVEX_APP:-build/app/korvex}
cli=${KORVEX_CLI:-build/cli/korvex-cli}
bare=${KORVEX_BARE:-build-bench/bench/bench_bare_window}

now_ns() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END {m=int((NR+1)/2); printf "%.1f", (NR%2 ? a[m] : (a[m]+a[m+1])/2)}'; }

cli_times=()
for _ in $(seq "$runs"); do
  t0=$(now_ns)
  "$cli" --example crc16 >/dev/null
  t1=$(now_ns)
  cli_times+=("$(( (t1 - t0) / 1000 ))")
done
cli_ms=$(printf '%s\n' "${cli_times[@]}" | awk '{print $1/1000}' | median)
echo "korvex-cli --example crc16: median ${cli_ms} ms over $runs runs"

if [ ! -x "$app" ]; then
  echo "window: $app not built"; exit 0
fi
display=:97
Xvfb "$display" -screen 0 1280x900x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
# Time from launch until the window named $2 is mapped and viewable, and the
# CPU time used by then, in µs.
time_window() {
  local t0 t1 pid cpu
  t0=$(now_ns)
  DISPLAY=$display "$1" >/dev/null 2>&1 &
  pid=$!
  until DISPLAY=$display xwininfo -name "$2" 2>/dev/null | grep -q IsViewable; do
    sleep 0.005
    if [ $(( ($(now_ns) - t0) / 1000000 )) -gt 20000 ]; then echo "window did not appear" >&2; break; fi
  done
  t1=$(now_ns)
  # CPU time the process used until then (user + system, clock ticks): less
  # moved by other load on the machine than the wall clock.
  cpu=$(awk -v hz="$(getconf CLK_TCK)" '{printf "%d", ($14 + $15) * 1000000 / hz}' "/proc/$pid/stat" 2>/dev/null || echo 0)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$(( (t1 - t0) / 1000 )) $cpu"
}
# The window and, when built, the bare Qt window with the same lists, boxes,
# texts and fonts (bench/startup/bare_window.cpp), in alternating runs and
# alternating order, so that a busy moment of the machine falls on both.
win_times=() bare_times=()
for i in $(seq "$runs"); do
  if [ -x "$bare" ] && [ $((i % 2)) = 0 ]; then
    bare_times+=("$(time_window "$bare" KorvexBare)")
  fi
  win_times+=("$(time_window "$app" Korvex)")
  if [ -x "$bare" ] && [ $((i % 2)) = 1 ]; then
    bare_times+=("$(time_window "$bare" KorvexBare)")
  fi
done
ms() { awk -v c="$1" '{print $c/1000}' | median; }
win_ms=$(printf '%s\n' "${win_times[@]}" | ms 1)
win_cpu=$(printf '%s\n' "${win_times[@]}" | ms 2)
echo "window shown: median ${win_ms} ms over $runs runs (CPU ${win_cpu} ms)"
if ((${#bare_times[@]})); then
  bare_ms=$(printf '%s\n' "${bare_times[@]}" | ms 1)
  bare_cpu=$(printf '%s\n' "${bare_times[@]}" | ms 2)
  echo "bare Qt window shown: median ${bare_ms} ms over $runs runs, alternating (CPU ${bare_cpu} ms)"
  awk -v w="$win_ms" -v b="$bare_ms" -v wc="$win_cpu" -v bc="$bare_cpu" \
    'BEGIN {printf "window / bare Qt window: %.2fx wall clock, %.2fx CPU\n", w / b, (bc > 0 ? wc / bc : 0)}'
fi
