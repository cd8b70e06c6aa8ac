#!/usr/bin/env bash
# Fuzzes every item through the Workbench (libFuzzer + ASan + UBSan).
#   scripts/fuzz.sh [SECONDS] [JOBS]     default: 600 seconds, 1 job
# The corpus grows in fuzz-corpus-run/ (kept between runs); crashes land in
# fuzz-artifacts/. Each job ends with the runs of every item on stderr.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
jobs=${2:-1}

# clang with libFuzzer and the sanitizer runtimes (clang, libclang-rt-14-dev).
if ! command -v clang++ >/dev/null; then
  echo "clang++ is missing: bash scripts/setup.sh installs it" >&2
  exit 1
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

mkdir -p fuzz-corpus-run fuzz-artifacts
seeds=$(mktemp -d)
trap 'rm -rf "$seeds"' EXIT
ASAN_OPTIONS=detect_leaks=0 build-fuzz/fuzz/korvex_make_seeds "$seeds"

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
root=$(pwd)
args=(-max_total_time="$seconds" -max_len=8192 -timeout=60 -rss_limit_mb=4096
      -artifact_prefix="$root/fuzz-artifacts/" -print_final_stats=1 -dict="$root/fuzz/korvex.dict")
if [ "$jobs" -gt 1 ]; then
  args+=(-jobs="$jobs" -workers="$jobs")
fi
# Items that write files take their paths from the mutated fields: relative
# ones land in a folder of the run, not in the tree.
mkdir -p fuzz-cwd
cd fuzz-cwd
# The item harness's own inputs are the files directly in fuzz/regressions/
# (the folders below it belong to the parser targets, scripts/fuzz-ci.sh).
find "$root/fuzz/regressions" -maxdepth 1 -type f -exec cp {} "$seeds/" \;
"$root/build-fuzz/fuzz/korvex_workbench_fuzz" "${args[@]}" "$root/fuzz-corpus-run" "$seeds"
