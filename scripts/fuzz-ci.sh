#!/usr/bin/env bash
# The bounded fuzz run of CI, from the seed corpora and the stored
# regression inputs; any crash, leak, timeout or sanitizer report fails it.
#  - The item harness, about two minutes: at the end the runs of every item
#    (the fuzz target's report) and whether the run reached its goal: at
#    least 500 runs a second and at least 200 mutated runs of every item.
#  - Each parser target (image, image_edit, der, pem, keys, signatures,
#    digest_name, numbers, timing, frames), beside the item harness and the
#    other targets: replays its inputs in fuzz/regressions/<target>/, then
#    fuzzes for KORVEX_PARSER_FUZZ_SECONDS (25) with inputs up to 256 KiB;
#    what it finds is kept in fuzz/regressions/<target>/.
# The last lines give the runs and runs per second of every target.
set -euo pipefail
cd "$(dirname "$0")/.."
# clang with libFuzzer and the sanitizer runtimes (clang, libclang-rt-14-dev).
if ! command -v clang++ >/dev/null; then
  echo "clang++ is missing: bash scripts/setup.sh installs it" >&2
  exit 1
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/seeds" "$work/artifacts" "$work/item-regressions"
ASAN_OPTIONS=detect_leaks=0 build-fuzz/fuzz/korvex_make_seeds "$work/seeds"
# The item harness's own inputs are the files directly in fuzz/regressions/;
# libFuzzer would also read the parser targets' folders below it.
find fuzz/regressions -maxdepth 1 -type f -exec cp {} "$work/item-regressions/" \;

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
summary=()
# "name runs runs/s" from libFuzzer's final stats.
stats() {
  awk -v name="$1" '/stat::number_of_executed_units/ { runs = $2 } /stat::average_exec_per_sec/ { rate = $2 }
                    END { printf "  %-12s %10d runs %8d runs/s\n", name, runs, rate }' "$2"
}

# One parser target: its stored inputs replayed one at a time, then fuzzed.
# Runs in the background beside the others and the item harness: what it
# prints goes to $work/out-<target>, its failures to $work/failed-<target>,
# its runs to $work/summary-<target>.
parser_target() {
  local t=$1 f found
  local bin="$root/build-fuzz/fuzz/korvex_${t}_fuzz"
  mkdir -p "$work/corpus-$t" "$work/artifacts-$t" "$work/parser-seeds/$t"
  local args=(-max_len=262144 -timeout=10 -rss_limit_mb=4096 -artifact_prefix="$work/artifacts-$t/")
  : > "$work/failed-$t"
  {
    echo "== parser target $t"
    # The stored inputs first, each on its own: one that fails is named.
    local regressions=()
    if [ -d "fuzz/regressions/$t" ]; then
      while IFS= read -r -d '' f; do regressions+=("$f"); done < <(find "fuzz/regressions/$t" -type f -print0 | sort -z)
    fi
    for f in "${regressions[@]}"; do
      if ! "$bin" "${args[@]}" "$f" > "$work/replay-$t.log" 2>&1; then
        echo "replay failed: $f"
        grep -E 'ERROR|SUMMARY' "$work/replay-$t.log" | head -n 3 || true
        echo "$t: $f fails again" >> "$work/failed-$t"
      fi
    done
    rm -f "$work/artifacts-$t"/*
    # -len_control=0: long inputs from the start (the target's mutator makes them).
    "$bin" "${args[@]}" -len_control=0 -max_total_time="${KORVEX_PARSER_FUZZ_SECONDS:-25}" -print_final_stats=1 \
      "$work/corpus-$t" "$work/parser-seeds/$t" > "$work/$t.log" 2>&1 || true
    grep -E 'ERROR|SUMMARY|Done' "$work/$t.log" | head -n 5 || true
    stats "$t" "$work/$t.log" > "$work/summary-$t"
    found=$(find "$work/artifacts-$t" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \))
    if [ -n "$found" ]; then
      mkdir -p "fuzz/regressions/$t"
      for f in $found; do
        cp "$f" "fuzz/regressions/$t/"
        echo "$t: found $(basename "$f") (kept in fuzz/regressions/$t/)" >> "$work/failed-$t"
      done
    fi
  } > "$work/out-$t" 2>&1
}

root=$(pwd)
ASAN_OPTIONS=detect_leaks=0 build-fuzz/fuzz/korvex_make_parser_seeds "$work/parser-seeds" tests/data
targets=(image image_edit der pem keys signatures digest_name numbers timing frames)
pids=()
for t in "${targets[@]}"; do
  parser_target "$t" &
  pids+=($!)
done

echo "== item harness (the parser targets run beside it)"
# Items that write files (Bin.bin, image outputs) take their paths from the
# mutated fields: relative ones land in a folder of the run, not in the tree.
mkdir -p "$work/cwd"
(cd "$work/cwd" &&
 KORVEX_FUZZ_REPORT="$work/items.txt" \
 "$root/build-fuzz/fuzz/korvex_workbench_fuzz" -max_total_time="${KORVEX_FUZZ_SECONDS:-120}" -max_len=8192 \
   -timeout=60 -rss_limit_mb=4096 -artifact_prefix="$work/artifacts/" -print_final_stats=1 \
   -dict="$root/fuzz/korvex.dict" "$work/corpus" "$work/seeds" "$work/item-regressions") > "$work/items.log" 2>&1 || true
grep -E 'stat::|ERROR|SUMMARY|Done|crash|leak|Dictionary' "$work/items.log" || true
summary+=("$(stats workbench "$work/items.log")")
# slow-unit-* files only report inputs that took long on a busy machine.
if [ -n "$(find "$work/artifacts" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \))" ]; then
  echo "fuzzing found a failure:"; ls -l "$work/artifacts"
  cp "$work/artifacts"/* fuzz/ 2>/dev/null || true
  failed+=("workbench: fuzzing found a failure")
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

for pid in "${pids[@]}"; do
  wait "$pid" || true
done
for t in "${targets[@]}"; do
  cat "$work/out-$t"
  [ -s "$work/summary-$t" ] && summary+=("$(cat "$work/summary-$t")")
  while IFS= read -r line; do failed+=("$line"); done < "$work/failed-$t"
done

echo "runs per target:"
printf '%s\n' "${summary[@]}"
if ((${#failed[@]})); then
  echo "fuzzing failed:"
  printf '  %s\n' "${failed[@]}"
  exit 1
fi
echo "fuzzing: no failure"
