#!/usr/bin/env bash
# The bounded fuzz run of CI: about two minutes from the seed corpus and the
# stored regression inputs; any crash, leak or sanitizer report fails it.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/seeds" "$work/artifacts"
ASAN_OPTIONS=detect_leaks=0 build-fuzz/fuzz/korvex_make_seeds "$work/seeds"

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
build-fuzz/fuzz/korvex_workbench_fuzz -max_total_time="${KORVEX_FUZZ_SECONDS:-120}" -max_len=8192 \
  -timeout=60 -rss_limit_mb=4096 -artifact_prefix="$work/artifacts/" -print_final_stats=1 \
  "$work/corpus" "$work/seeds" fuzz/regressions 2>&1 | grep -E 'stat::|ERROR|SUMMARY|Done|crash|leak' || true
# slow-unit-* files only report inputs that took long on a busy machine.
if [ -n "$(find "$work/artifacts" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \))" ]; then
  echo "fuzzing found a failure:"; ls -l "$work/artifacts"
  cp "$work/artifacts"/* fuzz/ 2>/dev/null || true
  exit 1
fi
echo "fuzzing: no failure"
