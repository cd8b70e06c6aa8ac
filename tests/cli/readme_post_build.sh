#!/usr/bin/env bash
# Runs the post-build example of README.md as it stands there: its sh, make
# and CMake blocks, over the Cortex-M4 application in tests/image/firmware,
# with the built korvex-cli first on PATH. Each .bin must be the one srec_cat
# makes with -crc32-l-e over the same range (when srecord is installed).
# Usage: readme_post_build.sh KORVEX_CLI README.md FIRMWARE_DIR
set -euo pipefail
cli=$1 readme=$2 firmware=$(cd "$3" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
PATH="$(cd "$(dirname "$cli")" && pwd):$PATH"
export PATH
[[ $(command -v korvex-cli) -ef $cli ]] || { echo "korvex-cli on PATH is not $cli" >&2; exit 1; }

# The first fenced block of a language after the post-build heading.
block() {
  awk -v lang="$1" '
    /^### Firmware images as a post-build step/ { section = 1; next }
    section && /^## / { exit }
    section && !done && $0 == "```" lang { inside = 1; next }
    inside && $0 == "```" { inside = 0; done = 1; next }
    inside { print }
  ' "$readme"
}

# srec_cat's stamp over the application area, cut to the area from its
# lowest address (0x08004000) to the end of the value.
reference=$dir/reference.bin
if command -v srec_cat >/dev/null; then
  srec_cat "$firmware/app.objcopy.hex" -intel -fill 0xFF 0x08004000 0x0803FFFC -crop 0x08004000 0x0803FFFC \
    -crc32-l-e 0x0803FFFC -offset -0x08004000 -o "$reference" -binary
else
  echo "srec_cat is not installed: the outputs are checked by their size and verify only"
  reference=
fi

check() {  # check WHAT BIN
  local size
  size=$(stat -c %s "$2")
  if [[ $size != $((0x3C000)) ]]; then
    echo "$1: $2 holds $size bytes, not 0x3C000" >&2
    exit 1
  fi
  if [[ -n $reference ]] && ! cmp "$reference" "$2"; then
    echo "$1: $2 differs from srec_cat's -crc32-l-e" >&2
    exit 1
  fi
  korvex-cli image-checksum --A "$2@0x08004000" --C CRC-32 --D 0x08004000-0x0803FFFB --F 0x0803FFFC \
    --G verify >/dev/null
}

sh_block=$(block sh)
make_block=$(block make)
cmake_block=$(block cmake)
for b in sh make cmake; do
  v=${b}_block
  [[ -n ${!v} ]] || { echo "README.md has no $b block after its post-build heading" >&2; exit 1; }
done
# One command stamps and writes the .bin: the make and CMake jobs run
# korvex-cli once each.
for b in make cmake; do
  v=${b}_block
  n=$(grep -o 'korvex-cli ' <<<"${!v}" | wc -l)
  [[ $n == 1 ]] || { echo "README.md's $b block runs korvex-cli $n times, not once" >&2; exit 1; }
done

# The shell lines, in a folder with build/app.hex.
mkdir -p "$dir/sh/build"
cp "$firmware/app.objcopy.hex" "$dir/sh/build/app.hex"
(cd "$dir/sh" && bash -euo pipefail -c "$sh_block") >"$dir/sh.out"
grep -q $'^match\r$' "$dir/sh.out" || { echo "the sh block's verify did not say match" >&2; cat "$dir/sh.out" >&2; exit 1; }
check sh "$dir/sh/build/app_crc.bin"

# The Makefile rule as it stands, with app.hex beside it.
mkdir -p "$dir/make"
cp "$firmware/app.objcopy.hex" "$dir/make/app.hex"
printf '%s\n' "$make_block" >"$dir/make/Makefile"
make -s -C "$dir/make" app_crc.bin >/dev/null
check make "$dir/make/app_crc.bin"

# The CMake command under a target that makes app.hex in the build folder.
mkdir -p "$dir/cmake"
cat >"$dir/cmake/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.16)
project(post_build NONE)
add_custom_target(app ALL COMMAND \${CMAKE_COMMAND} -E copy "$firmware/app.objcopy.hex" app.hex
  WORKING_DIRECTORY \${CMAKE_CURRENT_BINARY_DIR})
$cmake_block
CMAKE
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$dir/cmake" -B "$dir/cmake/build" "${generator[@]}" >/dev/null
cmake --build "$dir/cmake/build" >"$dir/cmake.out" || { cat "$dir/cmake.out" >&2; exit 1; }
check cmake "$dir/cmake/build/app_crc.bin"
echo "README's post-build example: sh, make and CMake give srec_cat's stamp"
