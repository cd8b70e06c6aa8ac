#!/usr/bin/env bash
# Start-up: time from launch until the Korvex window is mapped and viewable
# (under Xvfb, polled with xwininfo), and the time of one korvex-cli run.
#   bench/startup-time.sh [RUNS]        default 10 runs of each; prints medians in ms
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10}
app=${KORVEX_APP:-build/app/korvex}
cli=${KORVEX_CLI:-build/cli/korvex-cli}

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
win_times=()
for _ in $(seq "$runs"); do
  t0=$(now_ns)
  DISPLAY=$display "$app" >/dev/null 2>&1 &
  pid=$!
  until DISPLAY=$display xwininfo -name Korvex 2>/dev/null | grep -q IsViewable; do
    sleep 0.005
    if [ $(( ($(now_ns) - t0) / 1000000 )) -gt 20000 ]; then echo "window did not appear"; break; fi
  done
  t1=$(now_ns)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  win_times+=("$(( (t1 - t0) / 1000 ))")
done
win_ms=$(printf '%s\n' "${win_times[@]}" | awk '{print $1/1000}' | median)
echo "window shown: median ${win_ms} ms over $runs runs"
