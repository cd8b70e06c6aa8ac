#!/usr/bin/env bash
# korvex-cli file-checksum against the system's own tools on the same files:
# sha256sum, md5sum and Python's zlib.crc32. Usage: file_checksum_tools.sh KORVEX_CLI
set -euo pipefail
cli=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# Empty, one byte, around the 256 KiB chunk, and a few megabytes.
for size in 0 1 262143 262144 262145 3000007; do
  f="$dir/f$size.bin"
  head -c "$size" /dev/urandom >"$f"
  out=$("$cli" file-checksum --A "$f" | tr -d '\r')
  ours_sha=$(sed -n 's/^SHA-256: //p' <<<"$out" | tr -d ' ')
  ours_md5=$(sed -n 's/^MD5: //p' <<<"$out" | tr -d ' ')
  ours_crc=$(sed -n 's/^CRC-32\/ISO-HDLC: 0x//p' <<<"$out")
  want_sha=$(sha256sum "$f" | cut -d' ' -f1)
  want_md5=$(md5sum "$f" | cut -d' ' -f1)
  want_crc=$(python3 -c 'import sys, zlib; print("%08x" % zlib.crc32(open(sys.argv[1], "rb").read()))' "$f")
  if [[ $ours_sha != "$want_sha" || $ours_md5 != "$want_md5" || $ours_crc != "$want_crc" ]]; then
    echo "size $size: korvex-cli $ours_sha $ours_md5 $ours_crc, tools $want_sha $want_md5 $want_crc" >&2
    exit 1
  fi
done
echo "file-checksum agrees with sha256sum, md5sum and zlib.crc32"
