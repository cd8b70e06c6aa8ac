#!/usr/bin/env bash
# korvex-cli beside srec_cat (Debian's srecord) on the image jobs of
# bench/image_bench.cpp, each a fresh process as in a build script, the two
# taking turns so that both meet the same load: wall clock and CPU time
# (user + system) of every run, then the fastest and the median of each.
#   bash bench/image-vs-srec_cat.sh [rounds]      (default 7)
# Needs build-bench/cli/korvex-cli (cmake --preset bench && cmake --build
# build-bench) and the 16 MiB image files that build-bench/bench/bench_image_bench
# writes to $TMPDIR/korvex-image-bench on its first run.
set -euo pipefail

rounds=${1:-7}
cd "$(dirname "$0")/.."
k=$(pwd)/build-bench/cli/korvex-cli
d=${TMPDIR:-/tmp}/korvex-image-bench
for f in "$k" "$d/image16.hex" "$d/image16.bin"; do
  [ -e "$f" ] || { echo "missing $f (see the head of this script)" >&2; exit 1; }
done
command -v srec_cat >/dev/null || { echo "srec_cat missing: apt install srecord" >&2; exit 1; }

# The image: 16 MiB at 0x08000000; the CRC-32 goes into its last 4 bytes.
jobs=(hex_to_bin bin_to_hex hex_to_srec crc32_stamp)
korvex_hex_to_bin="$k image-convert --A $d/image16.hex --B $d/k.bin"
srec_hex_to_bin="srec_cat $d/image16.hex -intel -offset -0x08000000 -o $d/s.bin -binary"
korvex_bin_to_hex="$k image-convert --A $d/image16.bin@0x08000000 --B $d/k.hex"
srec_bin_to_hex="srec_cat $d/image16.bin -binary -offset 0x08000000 -o $d/s.hex -intel"
korvex_hex_to_srec="$k image-convert --A $d/image16.hex --B $d/k.srec"
srec_hex_to_srec="srec_cat $d/image16.hex -intel -o $d/s.srec -motorola"
korvex_crc32_stamp="$k image-checksum --A $d/image16.hex --B $d/k_crc.hex --C CRC-32 --D 0x08000000-0x08FFFFFB --F 0x08FFFFFC"
srec_crc32_stamp="srec_cat $d/image16.hex -intel -crop 0x08000000 0x08FFFFFC -crc32-l-e 0x08FFFFFC -o $d/s_crc.hex -intel"

# "wall cpu" in milliseconds of one run.
run() {
  # shellcheck disable=SC2086  # the command line is split into its words
  /usr/bin/time -f '%e %U %S' -o "$d/time.txt" $1 >/dev/null 2>&1
  awk '{ printf "%d %d\n", $1 * 1000, ($2 + $3) * 1000 }' "$d/time.txt"
}

# The fastest and the median of a list of numbers.
stats() {
  sort -n | awk '{ v[NR] = $1 } END { printf "%d / %d", v[1], v[int((NR + 1) / 2)] }'
}

printf '%-12s %-22s %-22s %-22s %-22s %s\n' job "korvex wall min/med" "korvex cpu min/med" \
  "srec_cat wall min/med" "srec_cat cpu min/med" "ratio wall, cpu (medians)"
for job in "${jobs[@]}"; do
  kv="korvex_$job" sv="srec_$job"
  : >"$d/kw" ; : >"$d/kc" ; : >"$d/sw" ; : >"$d/sc"
  for ((i = 0; i < rounds; i++)); do
    read -r w c < <(run "${!kv}"); echo "$w" >>"$d/kw"; echo "$c" >>"$d/kc"
    read -r w c < <(run "${!sv}"); echo "$w" >>"$d/sw"; echo "$c" >>"$d/sc"
  done
  kw=$(stats <"$d/kw") kc=$(stats <"$d/kc") sw=$(stats <"$d/sw") sc=$(stats <"$d/sc")
  ratio=$(awk -v a="${kw#*/ }" -v b="${sw#*/ }" -v c="${kc#*/ }" -v e="${sc#*/ }" \
    'BEGIN { printf "%.1f, %.1f", b / (a ? a : 1), e / (c ? c : 1) }')
  printf '%-12s %-22s %-22s %-22s %-22s %s\n' "$job" "$kw ms" "$kc ms" "$sw ms" "$sc ms" "$ratio"
done
cmp -s "$d/k.bin" "$d/s.bin" && echo "hex_to_bin: the two binaries are identical"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
