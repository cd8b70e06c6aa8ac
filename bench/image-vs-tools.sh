#!/usr/bin/env bash
# korvex-cli beside srec_cat (Debian's srecord) and objcopy (Debian's
# binutils) on the image jobs of bench/image_bench.cpp, each a fresh process
# as in a build script, the tools taking turns so that all meet the same
# load: wall clock and CPU time (user + system) of every run, then the
# fastest and the median of each, and the peak memory of korvex-cli's runs.
#   bash bench/image-vs-tools.sh [rounds]      (default 7)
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
command -v objcopy >/dev/null || { echo "objcopy missing: apt install binutils" >&2; exit 1; }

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
objcopy_hex_to_bin="objcopy -I ihex -O binary $d/image16.hex $d/o.bin"
objcopy_bin_to_hex="objcopy -I binary -O ihex --change-addresses 0x08000000 $d/image16.bin $d/o.hex"
objcopy_hex_to_srec="objcopy -I ihex -O srec $d/image16.hex $d/o.srec"

# "wall cpu peak" of one run: milliseconds, and the peak resident set in KiB.
run() {
  # shellcheck disable=SC2086  # the command line is split into its words
  /usr/bin/time -f '%e %U %S %M' -o "$d/time.txt" $1 >/dev/null 2>&1
  awk '{ printf "%d %d %d\n", $1 * 1000, ($2 + $3) * 1000, $4 }' "$d/time.txt"
}

# The fastest and the median of a list of numbers.
stats() {
  sort -n | awk '{ v[NR] = $1 } END { printf "%d / %d", v[1], v[int((NR + 1) / 2)] }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf '%-12s %-9s %-18s %-18s %-24s %s\n' job tool "wall min/med ms" "cpu min/med ms" \
  "ratio to korvex wall, cpu" "korvex peak MiB"
for job in "${jobs[@]}"; do
  tools=(korvex srec)
  ov="objcopy_$job"
  [[ -n ${!ov:-} ]] && tools+=(objcopy)
  for t in "${tools[@]}"; do : >"$d/$t.w"; : >"$d/$t.c"; : >"$d/$t.m"; done
  for ((i = 0; i < rounds; i++)); do
    for t in "${tools[@]}"; do
      v="${t}_$job"
      read -r w c m < <(run "${!v}")
      echo "$w" >>"$d/$t.w"; echo "$c" >>"$d/$t.c"; echo "$m" >>"$d/$t.m"
    done
  done
  kw=$(median <"$d/korvex.w") kc=$(median <"$d/korvex.c")
  peak=$(median <"$d/korvex.m")
  for t in "${tools[@]}"; do
    tw=$(median <"$d/$t.w") tc=$(median <"$d/$t.c")
    ratio=$(awk -v a="$kw" -v b="$tw" -v c="$kc" -v e="$tc" 'BEGIN { printf "%.1f, %.1f", b / (a ? a : 1), e / (c ? c : 1) }')
    [[ $t == korvex ]] && ratio="" 
    printf '%-12s %-9s %-18s %-18s %-24s %s\n' "$job" "${t/srec/srec_cat}" "$(stats <"$d/$t.w")" \
      "$(stats <"$d/$t.c")" "$ratio" "$([[ $t == korvex ]] && awk -v m="$peak" 'BEGIN { printf "%.1f", m / 1024 }')"
  done
done
cmp -s "$d/k.bin" "$d/s.bin" && echo "hex_to_bin: korvex and srec_cat give identical binaries"
cmp -s "$d/k.bin" "$d/o.bin" && echo "hex_to_bin: korvex and objcopy give identical binaries"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
