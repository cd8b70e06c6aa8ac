#!/usr/bin/env bash
# Builds the benchmarks (Release), runs them all, measures start-up, and
# rewrites the benchmark section of docs/performance.md. CI builds the
# benchmarks (scripts/test.sh) but does not run them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset bench >/dev/null
cmake --build --preset bench
out=bench-results
rm -rf "$out" && mkdir -p "$out"
for b in build-bench/bench/bench_*; do
  name=$(basename "$b")
  # The bare Qt window is the start-up measurement's reference, not a benchmark.
  [ "$name" = bench_bare_window ] && continue
  echo "== $name"
  "$b" --benchmark_format=console --benchmark_out="$out/$name.json" --benchmark_out_format=json \
    --benchmark_min_time="${KORVEX_BENCH_MIN_TIME:-0.2}" | tail -n 25
done
KORVEX_APP=build-bench/app/korvex KORVEX_CLI=build-bench/cli/korvex-cli KORVEX_BARE=build-bench/bench/bench_bare_window \
  bash bench/startup-time.sh 10 | tee "$out/startup.txt"
python3 bench/report.py "$out" "$out/startup.txt" docs/performance.md
