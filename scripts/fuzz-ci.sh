#!/usr/bin/env bash
# The bounded fuzz run of CI: about two minutes from the seed corpus and the
# stored regression inputs; any crash, leak or sanitizer report fails it.
# At the end, the runs of every item (the fuzz target's report) and whether
# the run reached its goal: at least 500 runs a second and at least 200
# mutated runs of every item.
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
# Items that write files (Bin.bin, image outputs) take their paths from the
# mutated fields: relative ones land in a folder of the run, not in the tree.
root=$(pwd)
mkdir -p "$work/cwd"
(cd "$work/cwd" &&
 KORVEX_FUZZ_REPORT="$work/items.txt" \
 "$root/build-fuzz/fuzz/korvex_workbench_fuzz" -max_total_time="${KORVEX_FUZZ_SECONDS:-120}" -max_len=8192 \
   -timeout=60 -rss_limit_mb=4096 -artifact_prefix="$work/artifacts/" -print_final_stats=1 \
   -dict="$root/fuzz/korvex.dict" "$work/corpus" "$work/seeds" "$root/fuzz/regressions") 2>&1 |
  grep -E 'stat::|ERROR|SUMMARY|Done|crash|leak|Dictionary' || true
# The image readers alone, over inputs as long as real files: seeds of each
# text format, one with a line over the readers' limit (the first byte of an
# input picks the format).
mkdir -p "$work/image-corpus" "$work/image-seeds"
printf '\001:020000040800F2\n:0400000001020304F2\n:00000001FF\n' >"$work/image-seeds/hex"
printf '\002S00600004844521B\nS1061000010203E3\nS9030000FC\n' >"$work/image-seeds/srec"
printf '\003@F000\n31 40 00 03\nq\n' >"$work/image-seeds/titxt"
{ printf '\001:'; head -c 70000 /dev/zero | tr '\0' '4'; printf '\n:00000001FF\n'; } >"$work/image-seeds/long"
build-fuzz/fuzz/korvex_image_read_fuzz -max_total_time="${KORVEX_IMAGE_FUZZ_SECONDS:-30}" -max_len=262144 \
  -timeout=60 -rss_limit_mb=4096 -artifact_prefix="$work/artifacts/" -print_final_stats=1 \
  "$work/image-corpus" "$work/image-seeds" 2>&1 | grep -E 'stat::number_of_executed_units|ERROR|SUMMARY|Done|crash|leak' || true
# slow-unit-* files only report inputs that took long on a busy machine.
if [ -n "$(find "$work/artifacts" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \))" ]; then
  echo "fuzzing found a failure:"; ls -l "$work/artifacts"
  cp "$work/artifacts"/* fuzz/ 2>/dev/null || true
  exit 1
fi
if [ -f "$work/items.txt" ]; then
  echo "mutated runs per item:"
  grep '^item ' "$work/items.txt" | awk '{ printf "  %-28s %7d", $2, $6; if (NR % 3 == 0) printf "\n" } END { if (NR % 3) printf "\n" }'
  tail -n 1 "$work/items.txt"
  awk '/^item / { if ($6 < 200) low = low " " $2 }
       /^items / { for (i = 1; i <= NF; ++i) if ($i == "runs/s;") rate = $(i - 1) }
       END { ok = (rate + 0 >= 500 && low == "")
             printf "goal (>= 500 runs/s, >= 200 mutated runs per item): %s\n", ok ? "reached" : "not reached"
             if (rate + 0 < 500) printf "  %s runs/s\n", rate
             if (low != "") printf "  under 200 mutated runs:%s\n", low }' "$work/items.txt"
fi
echo "fuzzing: no failure"
