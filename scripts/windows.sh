#!/usr/bin/env bash
# Korvex for 64-bit Windows, cross-built on Debian 12 with mingw-w64 and run
# under Wine. Run as root (it installs packages) from anywhere:
#
#   bash scripts/windows.sh            dependencies (once), korvex.exe and
#                                      korvex-cli.exe, the zip and the installer
#   bash scripts/windows.sh --deps [core|qt|all|<one dependency>]
#                                      only build the dependency cache
#   bash scripts/windows.sh --test     cross-build the core and CLI tests and
#                                      run them under Wine
#   bash scripts/windows.sh --ci       what .ci/run calls: the CLI tests under
#                                      Wine when the dependency cache is there
#
# Dependencies come from Debian's own source packages (apt-get source) and are
# built once into $KORVEX_WINDOWS_CACHE (default /var/cache/korvex-windows),
# one folder per package and version, e.g. openssl-3.0.20-1~deb12u2/. A folder
# with a .done file is complete and is reused; delete it to rebuild.
#
# KORVEX_WINDOWS_JOBS   parallel compile jobs (default 2)
# KORVEX_UPDATE_SCREENSHOT=1
#                       copy the window check's screenshot (written into the
#                       build folder) over docs/screenshot-windows.png
# SOURCE_DATE_EPOCH     the date of every file in the zip and the installer
#                       (default: the commit's)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cache=${KORVEX_WINDOWS_CACHE:-/var/cache/korvex-windows}
jobs=${KORVEX_WINDOWS_JOBS:-2}
triple=x86_64-w64-mingw32
toolchain=$root/packaging/windows/mingw-w64-x86_64.cmake
build=${KORVEX_WINDOWS_BUILD:-$root/build-windows}
dist=$root/dist

# Steps may nest (a new Wine prefix inside the installer step): each
# step_done reports the innermost open step under its own name.
step_names=(); step_starts=()
step() { step_names+=("$1"); step_starts+=("$(date +%s)"); echo "== $1"; }
step_done() {
  local n=$(( ${#step_names[@]} - 1 ))
  echo "== ${step_names[n]}: $(( $(date +%s) - step_starts[n] )) s"
  unset "step_names[n]" "step_starts[n]"
}

# The last line is the Linux build --test compares against: the host
# compiler and the libraries korvex-cli links on Linux.
packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools ninja-build cmake wine64 wine nsis
  dpkg-dev icu-devtools zip xvfb xauth imagemagick xdotool libgtest-dev qt6-base-dev qt6-base-dev-tools
  fonts-noto-cjk git
  g++ libssl-dev libmbedtls-dev libicu-dev libgmock-dev)

install_packages() {
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  step "packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
  step_done
}

# A deb-src entry for each Debian deb entry of this machine: same mirror,
# suites and keyring, so apt-get source gives the sources of what is installed.
add_deb_src() {
  local list=/etc/apt/sources.list.d/korvex-deb-src.sources
  [[ -e $list || -e ${list%.sources}.list ]] && return 0
  if grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/debian.sources \
     || grep -qs '^deb-src ' /etc/apt/sources.list; then
    return 0
  fi
  step "deb-src entry"
  if [[ -e /etc/apt/sources.list.d/debian.sources ]]; then
    sed -e 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$list"
  else
    grep -s '^deb ' /etc/apt/sources.list | grep -v cdrom | sed 's/^deb /deb-src /' \
      >/etc/apt/sources.list.d/korvex-deb-src.list
    list=/etc/apt/sources.list.d/korvex-deb-src.list
  fi
  apt-get update -qq
  step_done
}

# fetch <source package>: unpacks the newest version the mirror really serves
# (with Debian's patches) once under $cache/src; records the version in
# $cache/src/<package>.version.
fetch() {
  local pkg=$1 ver upstream dir
  [[ -e $cache/src/$pkg.version ]] && return 0
  mkdir -p "$cache/src"
  step "source $pkg (apt-get source)" >&2
  for ver in $(apt-cache showsrc "$pkg" | awk '/^Version:/{print $2}' | sort -Vru); do
    upstream=${ver#*:}; upstream=${upstream%-*}
    dir=$cache/src/$pkg-$upstream
    if (cd "$cache/src" && apt-get source -qq "$pkg=$ver" >&2 2>/dev/null) && [[ -d $dir ]]; then
      echo "$ver" >"$cache/src/$pkg.version"
      step_done >&2
      return 0
    fi
    echo "($pkg $ver is not on the mirror; trying an older one)" >&2
  done
  echo "apt-get source $pkg failed" >&2
  exit 1
}

# The time a dependency's build writes into its DLLs (the linker's export
# table stamp): its Debian changelog's last entry, as Debian's own package
# builds take it, so that two caches built from one source hold the same
# bytes.
dep_date() {
  dpkg-parsechangelog -l "$1/debian/changelog" -STimestamp
}

src_dir() {
  local ver upstream
  ver=$(<"$cache/src/$1.version"); upstream=${ver#*:}; upstream=${upstream%-*}
  echo "$cache/src/$1-$upstream"
}

prefix_of() {  # the cache folder of a dependency's version
  local pkg=$1
  case $pkg in
    googletest) echo "$cache/googletest-$(dpkg-query -W -f='${Version}' googletest 2>/dev/null ||
                                        dpkg-query -W -f='${Version}' libgtest-dev)" ;;
    *) fetch "$pkg"; echo "$cache/$pkg-$(<"$cache/src/$pkg.version")" ;;
  esac
}

# OpenSSL: libcrypto alone, static (no DLL to ship; korvex needs no TLS).
build_openssl() {
  local pfx src b
  pfx=$(prefix_of openssl); [[ -e $pfx/.done ]] && return 0
  step "openssl (libcrypto) -> $pfx"
  src=$(src_dir openssl)
  local SOURCE_DATE_EPOCH; SOURCE_DATE_EPOCH=$(dep_date "$src"); export SOURCE_DATE_EPOCH
  b=$cache/build/openssl
  rm -rf "$pfx"; mkdir -p "$b" "$pfx/include/openssl" "$pfx/lib"
  # A build folder left by an interrupted run carries on where it stopped.
  [[ -e $b/Makefile ]] || (cd "$b" && "$src/Configure" mingw64 --cross-compile-prefix=$triple- \
     --prefix="$pfx" --libdir=lib no-shared no-tests >/dev/null)
  # The generated headers (opensslv.h, configuration.h...) first: the
  # libcrypto.a target alone does not make them.
  (cd "$b" && make -j"$jobs" CC=$triple-gcc-posix build_generated >/dev/null &&
     make -j"$jobs" CC=$triple-gcc-posix libcrypto.a >/dev/null)
  cp "$src"/include/openssl/*.h "$b"/include/openssl/*.h "$pfx/include/openssl/"
  cp "$b/libcrypto.a" "$pfx/lib/"
  touch "$pfx/.done"; rm -rf "$b"
  step_done
}

build_mbedtls() {
  local pfx src b
  pfx=$(prefix_of mbedtls); [[ -e $pfx/.done ]] && return 0
  step "mbedtls -> $pfx"
  src=$(src_dir mbedtls)
  local SOURCE_DATE_EPOCH; SOURCE_DATE_EPOCH=$(dep_date "$src"); export SOURCE_DATE_EPOCH
  b=$cache/build/mbedtls
  rm -rf "$b" "$pfx"
  cmake -G Ninja -S "$src" -B "$b" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$pfx" \
    -DENABLE_TESTING=OFF -DENABLE_PROGRAMS=OFF -DMBEDTLS_FATAL_WARNINGS=OFF \
    -DUSE_STATIC_MBEDTLS_LIBRARY=ON -DUSE_SHARED_MBEDTLS_LIBRARY=OFF >/dev/null
  cmake --build "$b" -j "$jobs" >/dev/null
  cmake --install "$b" >/dev/null
  touch "$pfx/.done"; rm -rf "$b"
  step_done
}

build_googletest() {
  local pfx b
  pfx=$(prefix_of googletest); [[ -e $pfx/.done ]] && return 0
  step "googletest (/usr/src/googletest) -> $pfx"
  b=$cache/build/googletest
  rm -rf "$b" "$pfx"
  cmake -G Ninja -S /usr/src/googletest -B "$b" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$pfx" -DBUILD_GMOCK=ON \
    -Dgtest_disable_pthreads=OFF >/dev/null
  cmake --build "$b" -j "$jobs" >/dev/null
  cmake --install "$b" >/dev/null
  touch "$pfx/.done"; rm -rf "$b"
  step_done
}

# ICU for Windows, cross-built with the data of the same source (Debian's
# libicu carries that data too, so conversions give the same bytes on both
# systems). The host tools it runs while building (icupkg, pkgdata, genrb...)
# are Debian's icu-devtools of the same version, in a folder laid out as a
# host build, so that ICU is compiled once, not twice.
build_icu() {
  local pfx src hb b ver tool
  pfx=$(prefix_of icu); [[ -e $pfx/.done ]] && return 0
  src=$(src_dir icu)
  local SOURCE_DATE_EPOCH; SOURCE_DATE_EPOCH=$(dep_date "$src"); export SOURCE_DATE_EPOCH
  hb=$cache/build/icu-host; b=$cache/build/icu
  ver=$(dpkg-query -W -f='${Version}' icu-devtools)
  if [[ ${ver%-*} != $(sed -n 's/^icu (\([^-]*\)-.*/\1/p;q' "$src/debian/changelog") ]]; then
    echo "icu-devtools $ver is not the version of the ICU source" >&2; exit 1
  fi
  step "icu -> $pfx"
  rm -rf "$hb" "$pfx"; mkdir -p "$hb/bin" "$hb/lib" "$hb/config" "$b"
  for tool in $(dpkg -L icu-devtools | grep -E '/s?bin/'); do ln -s "$tool" "$hb/bin/"; done
  {
    echo "CROSS_ICU_VERSION=${ver%-*}"
    echo "TOOLEXEEXT="
    echo 'TOOLBINDIR=$(cross_buildroot)/bin'
    echo 'TOOLLIBDIR=$(cross_buildroot)/lib'
    echo 'INVOKE=LD_LIBRARY_PATH=$(TOOLLIBDIR):$$LD_LIBRARY_PATH'
    echo 'PKGDATA_INVOKE=LD_LIBRARY_PATH=$(TOOLLIBDIR):$$LD_LIBRARY_PATH '
  } >"$hb/config/icucross.mk"
  echo "CURR_FULL_DIR=$hb" >"$hb/config/icucross.inc"
  # The data library is packed from the items of a host build's data folder;
  # Debian's source carries the data only as one prebuilt archive, so its
  # items are unpacked there with the host's icupkg.
  local dat; dat=$(ls "$src"/source/data/in/icudt*l.dat)
  mkdir -p "$hb/out/build/$(basename "$dat" .dat)"
  icupkg -x '*' -d "$hb/out/build/$(basename "$dat" .dat)" "$dat"
  # A build folder left by an interrupted run carries on where it stopped.
  [[ -e $b/config.status ]] || (cd "$b" && CC=$triple-gcc-posix CXX=$triple-g++-posix \
     "$src/source/configure" --host=$triple --with-cross-build="$hb" --prefix="$pfx" \
       --enable-shared --disable-static --disable-tests --disable-samples \
       --disable-extras --disable-icuio --disable-layoutex --disable-tools >/dev/null)
  (cd "$b" && make -j"$jobs" >/dev/null && make install >/dev/null)
  touch "$pfx/.done"; rm -rf "$b" "$hb"
  step_done
}

# Qt base: Core, Gui, Widgets and the Windows platform plugin, built against
# this machine's Qt 6.4.2 host tools. tabletevent is off because Debian's
# source leaves out the third-party header the plugin's tablet support needs;
# dynamicgl is off with OpenGL off, or the plugin still compiles its GL check.
build_qt() {
  local pfx src b
  pfx=$(prefix_of qt6-base); [[ -e $pfx/.done ]] && return 0
  step "qt6-base -> $pfx"
  src=$(src_dir qt6-base)
  local SOURCE_DATE_EPOCH; SOURCE_DATE_EPOCH=$(dep_date "$src"); export SOURCE_DATE_EPOCH
  b=$cache/build/qt6-base
  rm -rf "$pfx"
  # A build folder left by an interrupted run carries on where it stopped.
  [[ -e $b/build.ninja ]] || KORVEX_WINDOWS_DEPS= cmake -G Ninja -S "$src" -B "$b" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++ -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$pfx" \
    -DFEATURE_opengl=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_testlib=OFF \
    -DFEATURE_printsupport=OFF -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_icu=OFF \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_libpng=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_doubleconversion=OFF >"$cache/build/qt6-base.configure.log"
  step_done
  step "qt6-base build"
  cmake --build "$b" -j "$jobs" >"$cache/build/qt6-base.build.log"
  cmake --install "$b" >/dev/null
  touch "$pfx/.done"; rm -rf "$b"
  step_done
}

deps() {
  local which=${1:-all}
  install_packages
  add_deb_src
  mkdir -p "$cache/build"
  case $which in
    core) build_openssl; build_mbedtls; build_googletest; build_icu ;;
    openssl|mbedtls|googletest|icu) "build_$which" ;;
    qt) build_qt ;;
    all) build_openssl; build_mbedtls; build_googletest; build_icu; build_qt ;;
    *) echo "usage: windows.sh --deps [core|qt|all|openssl|mbedtls|googletest|icu]" >&2; exit 2 ;;
  esac
}

# ---- Korvex itself ---------------------------------------------------------

core_deps=(openssl mbedtls icu googletest)
gcc_runtime=/usr/lib/gcc/$triple/12-posix
mingw_runtime=/usr/$triple/lib

have_deps() {  # have_deps <package>...: every one is in the cache
  local pkg ver
  for pkg in "$@"; do
    if [[ $pkg == googletest ]]; then
      [[ -e $(prefix_of googletest)/.done ]] || return 1
    else
      [[ -e $cache/src/$pkg.version ]] || return 1
      ver=$(<"$cache/src/$pkg.version")
      [[ -e $cache/$pkg-$ver/.done ]] || return 1
    fi
  done
}

dep_prefixes() {  # the install prefixes, ;-separated, for the tool chain file
  local pkg out=
  for pkg in "$@"; do out+="${out:+;}$(prefix_of "$pkg")"; done
  echo "$out"
}

# The folders holding the DLLs the programs load, for WINEPATH and packaging.
dll_dirs() {
  local pkg
  echo "$gcc_runtime"; echo "$mingw_runtime"
  for pkg in "$@"; do echo "$(prefix_of "$pkg")/bin"; echo "$(prefix_of "$pkg")/lib"; done
}

# configure <tree> <app ON|OFF> <tests ON|OFF>
configure() {
  local tree=$1 app=$2 tests=$3 deps=("${core_deps[@]}") extra=()
  if [[ $tests == ON ]]; then
    # The test trees build at -O1: half the compile time of -O3 on two cores.
    extra+=(-DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O1 -DNDEBUG")
  else
    # The programs at -O2, as Debian builds the Linux package.
    extra+=(-DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG")
  fi
  if [[ $app == ON ]]; then
    deps+=(qt6-base)
    extra+=(-DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
            -DCMAKE_PREFIX_PATH="$(prefix_of qt6-base)")
  fi
  mkdir -p "$(dirname "$tree")"
  KORVEX_WINDOWS_DEPS=$(dep_prefixes "${deps[@]}") \
  cmake -G Ninja -S "$root" -B "$tree" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DKORVEX_WERROR=ON \
    -DKORVEX_BUILD_APP="$app" -DKORVEX_BUILD_TESTS="$tests" \
    -DOPENSSL_ROOT_DIR="$(prefix_of openssl)" -DOPENSSL_USE_STATIC_LIBS=ON -DICU_ROOT="$(prefix_of icu)" \
    -DCMAKE_CXX_STANDARD_LIBRARIES="-lbcrypt -lws2_32 -lcrypt32 -lgdi32 -luser32 -ladvapi32" \
    -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST "${extra[@]}" >"$tree.configure.log" 2>&1 ||
    { tail -30 "$tree.configure.log"; exit 1; }
}

# ---- Wine ----------------------------------------------------------------------

export WINEDEBUG=-all
export WINEPREFIX=${KORVEX_WINEPREFIX:-$cache/wineprefix}
export WINEDLLOVERRIDES="mscoree,mshtml="   # no Mono or Gecko installer prompts
# Wine turns Windows file names into Unix ones in the locale's character
# set: under the POSIX locale (a container, env -i) names with Chinese
# characters cannot be made at all. C.UTF-8 is in every Debian libc.
export LC_ALL=C.UTF-8
unset LANGUAGE

# The CJK face of the prefix. A Wine prefix has none, and the window's lists
# would show every Chinese name as boxes. Debian's Noto Sans CJK goes into the
# prefix's font folder (the collection holds "Noto Sans Mono CJK SC" too, the
# main font's face where SimSun is missing), and stands in for "Microsoft
# YaHei UI", the CJK face every Windows 10/11 has, so that the window finds
# it through the same fallback as on Windows.
cjk_font=/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc

winpath() {  # Unix folders as one WINEPATH (Wine's Z: drive is /)
  local d out=
  for d in "$@"; do out+="${out:+;}Z:${d//\//\\}"; done
  echo "$out"
}

wine_ready() {
  if [[ ! -e $WINEPREFIX/system.reg ]]; then
    step "wine prefix $WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
    step_done
  fi
  local fonts=$WINEPREFIX/drive_c/windows/Fonts
  if [[ ! -e $fonts/${cjk_font##*/} ]]; then
    [[ -e $cjk_font ]] || { echo "   $cjk_font is missing (fonts-noto-cjk)"; exit 1; }
    mkdir -p "$fonts"; cp "$cjk_font" "$fonts/"
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Microsoft YaHei UI' /t REG_SZ \
      /d 'Noto Sans CJK SC' /f >/dev/null 2>&1
    wineserver -w
  fi
  # One Wine server for the many short runs that follow (it ends itself
  # 30 s after the last); one still running from an earlier step says so
  # with exit 2 and serves on.
  wineserver -p30 || [[ $? == 2 ]]
}

# ---- tests under Wine ------------------------------------------------------------

# Tests that cannot run on Windows are left out of its build in their source
# (#if !defined(_WIN32)), each for its reason:
#   CliFolder.RefusedInputFiles     a FIFO and /dev/zero: POSIX file kinds
#   the POSIX Bin.bin tests of tests/bytes/time_file_items_test.cpp
#                                   HOME/XDG folders, permission bits, the
#                                   file size limit (SIGXFSZ), /proc; their
#                                   Windows forms are bin_file_windows_test.cpp
# Tests that build but cannot pass under Wine go here as a GoogleTest filter,
# each with its reason (none known yet).
wine_skip=''

# run_tests <tree> <test name>...: each korvex_<name>_tests.exe under Wine.
run_tests() {
  local tree=$1; shift
  local name exe failed=() t filter=()
  [[ -z $wine_skip ]] || filter=(--gtest_filter="-$wine_skip")
  WINEPATH=$(winpath $(dll_dirs "${core_deps[@]}")); export WINEPATH
  wine_ready
  for name in "$@"; do
    exe=$tree/tests/$name/korvex_${name}_tests.exe
    t=$(date +%s)
    # From the test's own folder, as ctest runs it; stdout goes to a file so
    # the console's code page plays no part.
    if (cd "$(dirname "$exe")" && wine "$exe" --gtest_brief=1 "${filter[@]}" \
          >"$tree/$name.wine.log" 2>&1); then
      echo "   $name: passed ($(( $(date +%s) - t )) s)"
    else
      echo "   $name: FAILED ($(( $(date +%s) - t )) s), see $tree/$name.wine.log"
      grep -a '^\[  FAILED' "$tree/$name.wine.log" | head -20
      failed+=("$name")
    fi
  done
  ((${#failed[@]} == 0))
}

# The test programs built for Windows. Left out, each for its reason:
#   asn1, keys   check against the openssl command through POSIX pipes and
#                mkdtemp; the Linux run covers them
#   crc          compiles the generated C with the host's cc through popen
#   image        checks against srecord's srec_cat / srec_cmp commands
#   filecheck    FIFOs, fork, /proc and /dev: POSIX file kinds
windows_test_names() {
  echo workbench codec bytes digest cipher rsa sm2 sm9 cli
}

# compare_outputs <linux korvex-cli> <windows tree>: every item's --example
# run, all fields as JSON, byte for byte on both systems. Items whose output
# differs between two Linux runs (random keys, padding, signatures) are listed
# and not compared. The file items' examples read the running program itself,
# an ELF on Linux and a PE on Windows: those run again on both systems from a
# folder holding the same ELF file, named by a relative path, and the files
# the items write there must match too.
compare_outputs() {
  local linux=$1 tree=$2 win alias out=$2/compare same=0 random=0 differ=0 f v args side aliases=()
  win=$tree/cli/korvex-cli.exe
  rm -rf "$out"; mkdir -p "$out/bin-linux" "$out/bin-windows" "$out/files-linux" "$out/files-windows"
  cp "$linux" "$out/files-linux/program.elf"; cp "$linux" "$out/files-windows/program.elf"
  WINEPATH=$(winpath $(dll_dirs "${core_deps[@]}")); export WINEPATH
  wine_ready
  # Both programs must hold the whole table, the same one: a comparison of
  # nothing, or of a part, is no pass.
  "$linux" --aliases >"$out/aliases.linux" 2>&1 || { echo "   $linux --aliases failed"; return 1; }
  wine "$win" --aliases 2>&1 | tr -d '\r' >"$out/aliases.windows" || true
  mapfile -t aliases <"$out/aliases.linux"
  if ((${#aliases[@]} == 0)); then
    echo "   the Linux korvex-cli lists no items: nothing compared"; return 1
  fi
  if ! cmp -s "$out/aliases.linux" "$out/aliases.windows"; then
    echo "   the two programs list different items (diff $out/aliases.linux $out/aliases.windows)"; return 1
  fi
  for alias in "${aliases[@]}"; do
    "$linux" "$alias" --example --json --bin-dir "$out/bin-linux" >"$out/$alias.linux" 2>&1 || true
    args=()
    for f in A B C D E F G H; do
      grep -qF "\"Input$f\": \"$linux\"" "$out/$alias.linux" && args+=(--$f program.elf)
    done
    if ((${#args[@]})); then
      for side in linux windows; do
        if [[ $side == linux ]]; then
          (cd "$out/files-linux" && "$linux" "$alias" --example "${args[@]}" --json >"$out/$alias.linux" 2>&1) || true
        else
          (cd "$out/files-windows" && wine "$win" "$alias" --example "${args[@]}" --json >"$out/$alias.windows" 2>&1) || true
        fi
      done
    else
      "$linux" "$alias" --example --json --bin-dir "$out/bin-linux" >"$out/$alias.linux2" 2>&1 || true
      if ! cmp -s "$out/$alias.linux" "$out/$alias.linux2"; then
        random=$((random + 1)); echo "   $alias: differs between two runs on Linux (random), not compared"
        continue
      fi
      wine "$win" "$alias" --example --json --bin-dir "$(winpath "$out/bin-windows")" \
        >"$out/$alias.windows" 2>&1 || true
    fi
    # An example that reads the clock (utc-time) may see another second on
    # each side: run Linux again with the very fields the Windows run had.
    if ! cmp -s "$out/$alias.linux" "$out/$alias.windows" && ((${#args[@]} == 0)) &&
       grep -q '"outcome"' "$out/$alias.windows"; then
      args=()
      for f in A B C D E F G H; do
        v=$(sed -n "s/.*\"Input$f\": \"\([^\"\\]*\)\".*/\1/p" "$out/$alias.windows")
        [[ -n $v ]] && args+=(--$f "$v")
      done
      "$linux" "$alias" --example "${args[@]}" --json --bin-dir "$out/bin-linux" >"$out/$alias.linux" 2>&1 || true
    fi
    if cmp -s "$out/$alias.linux" "$out/$alias.windows"; then
      same=$((same + 1))
    else
      differ=$((differ + 1)); echo "   $alias: DIFFERS (diff $out/$alias.linux $out/$alias.windows)"
    fi
  done
  # The files the items wrote: Bin.bin, and the images written beside the ELF.
  if ! diff -r "$out/bin-linux" "$out/bin-windows" >/dev/null; then
    differ=$((differ + 1)); echo "   Bin.bin: DIFFERS (diff -r $out/bin-linux $out/bin-windows)"
  fi
  if ! diff -r "$out/files-linux" "$out/files-windows" >/dev/null; then
    differ=$((differ + 1)); echo "   written images: DIFFER (diff -r $out/files-linux $out/files-windows)"
  fi
  echo "   $same items byte-identical, $random random, $differ differing, of ${#aliases[@]} in the table"
  if ((same + random + differ != ${#aliases[@]} || same == 0)); then
    echo "   the comparison did not cover the table"; return 1
  fi
  ((differ == 0))
}

# A korvex-cli for this machine, to compare outputs with.
# Any failure is reported and fails --test: a comparison needs it.
linux_cli() {
  local tree=$root/build log=$build/linux-cli.log
  mkdir -p "$build"
  if ! (cd "$root" && cmake --preset default -DKORVEX_BUILD_APP=OFF >"$log" 2>&1 &&
        cmake --build "$tree" -j "$jobs" --target korvex-cli >>"$log" 2>&1) || [[ ! -x $tree/cli/korvex-cli ]]; then
    echo "   the Linux korvex-cli to compare with could not be built:" >&2
    tail -20 "$log" >&2
    return 1
  fi
  echo "$tree/cli/korvex-cli"
}

test_mode() {
  deps core
  local tree=$build/tests names
  read -ra names <<<"$(windows_test_names)"
  step "configure $tree"
  configure "$tree" OFF ON
  step_done
  step "build korvex-cli.exe and the test programs"
  cmake --build "$tree" -j "$jobs" --target korvex-cli $(printf 'korvex_%s_tests ' "${names[@]}") >"$tree.build.log" 2>&1 ||
    { grep -B2 -A12 'error' "$tree.build.log" | head -60; exit 1; }
  step_done
  local status=0
  step "tests under Wine"
  run_tests "$tree" "${names[@]}" || status=1
  step_done
  step "every item's --example on Linux and Windows"
  local linux
  if linux=$(linux_cli); then
    compare_outputs "$linux" "$tree" || status=1
  else
    status=1
  fi
  step_done
  # .ci/run takes the Windows tests up once this machine has passed them
  # here: only after every test ran and the whole table was compared.
  if ((status == 0)); then
    touch "$cache/windows-tests-passed"
    echo "== --test passed"
  else
    echo "== --test FAILED"
  fi
  return $status
}

# For .ci/run: the CLI tests under Wine, only when the dependencies are
# already in the cache (building them takes an hour; that is windows.sh's job)
# and `windows.sh --test` has passed once on this machine, so that CI never
# meets a cache nobody has tried yet.
ci_mode() {
  if ! command -v wine >/dev/null || ! command -v $triple-g++-posix >/dev/null || ! have_deps "${core_deps[@]}"; then
    echo "Windows CLI tests under Wine: SKIPPED (no dependency cache in $cache or no mingw-w64/Wine;"
    echo "  bash scripts/windows.sh --deps core builds it)"
    return 0
  fi
  if [[ ! -e $cache/windows-tests-passed ]]; then
    echo "Windows CLI tests under Wine: SKIPPED (the cache in $cache has not passed"
    echo "  bash scripts/windows.sh --test on this machine yet)"
    return 0
  fi
  local tree=$build/tests t0  # the tree of --test: nothing built twice
  t0=$(date +%s)
  [[ -e $tree/build.ninja ]] || configure "$tree" OFF ON
  cmake --build "$tree" -j "$jobs" --target korvex-cli korvex_cli_tests >"$tree.build.log" 2>&1 ||
    { grep -B2 -A12 'error' "$tree.build.log" | head -60; exit 1; }
  echo "Windows CLI tests under Wine:"
  run_tests "$tree" cli
  echo "Windows CLI tests under Wine: $(( $(date +%s) - t0 )) s"
}

# copy_dlls <stage> <exe or dll>...: the DLLs they import that are not part of
# Windows, found in the dependency folders, copied beside them (recursively).
copy_dlls() {
  local stage=$1; shift
  local dirs queue=("$@") f dll d
  mapfile -t dirs < <(dll_dirs "${core_deps[@]}" qt6-base)
  while ((${#queue[@]})); do
    f=${queue[0]}; queue=("${queue[@]:1}")
    for dll in $($triple-objdump -p "$f" | sed -n 's/^\s*DLL Name: //p'); do
      [[ -e $stage/$dll ]] && continue
      for d in "${dirs[@]}"; do
        if [[ -e $d/$dll ]]; then
          cp "$d/$dll" "$stage/"; queue+=("$stage/$dll"); break
        fi
      done
    done
  done
}

# The time every packed file carries: the commit's, as SOURCE_DATE_EPOCH
# says for reproducible builds, so that two builds of one commit give the
# same zip and installer bytes.
source_date() {
  local t=${SOURCE_DATE_EPOCH:-}
  [[ -n $t ]] || t=$(git -C "$root" log -1 --format=%ct 2>/dev/null) || true
  [[ -n $t ]] || t=$(stat -c %Y "$root/CMakeLists.txt")
  echo "$t"
}

# pack <tree> <folder>: the portable zip and the installer from the built
# programs into <folder>. Everything in them is dated at source_date, the
# zip's entries are sorted and carry no extra fields (no Unix times, owners),
# and the installer is told its files one by one in sorted order, without
# file dates.
pack() {
  local tree=$1 out=$2 name stage aux zipfile setup qt epoch f dir files=()
  name=korvex-$version-windows-x64
  stage=$out/$name; aux=$out/installer-files
  epoch=$(source_date)
  rm -rf "$stage" "$aux"; mkdir -p "$stage/platforms" "$stage/styles" "$aux"
  $triple-strip -o "$stage/korvex.exe" "$tree/app/korvex.exe"
  $triple-strip -o "$stage/korvex-cli.exe" "$tree/cli/korvex-cli.exe"
  qt=$(prefix_of qt6-base)
  cp "$qt/plugins/platforms/qwindows.dll" "$stage/platforms/"
  if [[ -e $qt/plugins/styles/qwindowsvistastyle.dll ]]; then
    cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
  else
    rmdir "$stage/styles"
  fi
  copy_dlls "$stage" "$stage"/*.exe "$stage"/platforms/*.dll $(ls "$stage"/styles/*.dll 2>/dev/null)
  $triple-strip "$stage"/*.dll "$stage"/platforms/*.dll
  cp "$root/README.md" "$stage/README.md"
  sed 's/$/\r/' "$root/LICENSE" >"$stage/LICENSE.txt"
  cp "$stage/LICENSE.txt" "$aux/LICENSE.txt"
  cp "$root/app/icons/korvex.ico" "$aux/"
  mapfile -t files < <(cd "$stage" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
  : >"$aux/install-list.nsh"; dir=.
  for f in "${files[@]}"; do
    if [[ $(dirname "$f") != "$dir" ]]; then
      dir=$(dirname "$f")
      if [[ $dir == . ]]; then echo '  SetOutPath "$INSTDIR"'; else echo "  SetOutPath \"\$INSTDIR\\${dir//\//\\}\""; fi
    fi
    echo "  File \"\${STAGE}\\${f//\//\\}\""
  done >>"$aux/install-list.nsh"
  for f in "${files[@]}"; do echo "  Delete \"\$INSTDIR\\${f//\//\\}\""; done >"$aux/uninstall-list.nsh"
  find "$stage" "$aux" -exec touch -h -d "@$epoch" {} +
  zipfile=$out/$name.zip; setup=$out/$name-setup.exe
  rm -f "$zipfile" "$setup"
  (cd "$out" && printf "$name/%s\n" "${files[@]}" | TZ=UTC zip -qX9 -@ "$zipfile")
  SOURCE_DATE_EPOCH=$epoch makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DAUX="$aux" -DOUTFILE="$setup" \
    "$root/packaging/windows/korvex.nsi"
  touch -d "@$epoch" "$zipfile" "$setup"
}

package_mode() {
  deps all
  local tree=$build/app zipfile setup again=$build/repro
  version=$(sed -n 's/^project(Korvex VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
  # The linker and strip write the PE header's time stamp from it, not from
  # the clock.
  SOURCE_DATE_EPOCH=$(source_date); export SOURCE_DATE_EPOCH
  step "configure $tree"
  configure "$tree" ON OFF
  step_done
  step "build korvex.exe and korvex-cli.exe"
  cmake --build "$tree" -j "$jobs" --target korvex korvex-cli korvex-glyph-check >"$tree.build.log" 2>&1 ||
    { grep -B2 -A12 'error' "$tree.build.log" | head -60; exit 1; }
  step_done

  step "zip and installer"
  pack "$tree" "$dist"
  zipfile=$dist/korvex-$version-windows-x64.zip; setup=$dist/korvex-$version-windows-x64-setup.exe
  step_done
  echo "   $(stat -c %s "$zipfile") bytes  $zipfile"
  echo "   $(stat -c %s "$setup") bytes  $setup"

  # The same commit packed again after linking both programs again, some
  # seconds later: every byte must be the same.
  step "a second build of the packages, compared byte for byte"
  rm -f "$tree/app/korvex.exe" "$tree/cli/korvex-cli.exe"
  cmake --build "$tree" -j "$jobs" --target korvex korvex-cli >>"$tree.build.log" 2>&1 ||
    { grep -B2 -A12 'error' "$tree.build.log" | head -60; exit 1; }
  sleep 2
  pack "$tree" "$again"
  local f differ=0
  for f in "$zipfile" "$setup"; do
    if cmp -s "$f" "$again/${f##*/}"; then
      echo "   ${f##*/}: the same $(stat -c %s "$f") bytes"
    else
      echo "   ${f##*/}: DIFFERS between two builds (cmp -l $f $again/${f##*/})"; differ=1
    fi
  done
  ((differ == 0)) || exit 1
  step_done

  step "installer under Wine (/S /CurrentUser), then korvex-cli --version from the install"
  wine_ready
  unset WINEPATH
  local installed folder
  install_korvex "$setup"
  installed=$(find "$WINEPREFIX/drive_c/users" -path '*Korvex/korvex-cli.exe' | head -1)
  [[ -n $installed ]] || { echo "   the installer left no korvex-cli.exe"; exit 1; }
  folder=${installed%/korvex-cli.exe}
  echo "   installed: $folder"
  wine "$installed" --version || { echo "   korvex-cli.exe from the install does not start (exit $?)"; exit 1; }
  ls "$WINEPREFIX/drive_c/users/"*/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs/Korvex.lnk
  step_done

  step "uninstall under Wine: the folder goes; a Bin.bin written there stays unless asked"
  uninstall_korvex "$folder"
  [[ ! -e $folder ]] || { echo "   the uninstaller left $folder:"; ls -la "$folder"; exit 1; }
  echo "   without Bin.bin: $folder removed"
  install_korvex "$setup"
  wine "$folder/korvex-cli.exe" hex-to-bin-file --A 0102 >/dev/null
  [[ -e $folder/Bin.bin ]] || { echo "   korvex-cli.exe wrote no Bin.bin in $folder"; exit 1; }
  uninstall_korvex "$folder"
  if [[ $(ls -A "$folder") != Bin.bin ]]; then
    echo "   after uninstalling, $folder should hold Bin.bin alone:"; ls -la "$folder"; exit 1
  fi
  echo "   with Bin.bin: Bin.bin kept (the silent answer), the rest removed"
  rm -rf "$folder"
  install_korvex "$setup"
  step_done

  step "the installed window under Wine on a virtual display"
  cp "$tree/packaging/windows/korvex-glyph-check.exe" "$folder/"
  window_check "$folder/korvex.exe" "$build/screenshot-windows.png"
  rm -f "$folder/korvex-glyph-check.exe"
  if [[ ${KORVEX_UPDATE_SCREENSHOT:-} == 1 ]]; then
    cp "$build/screenshot-windows.png" "$root/docs/screenshot-windows.png"
    echo "   copied to docs/screenshot-windows.png"
  fi
  step_done
}

# install_korvex <setup.exe>, uninstall_korvex <folder>: silently, for the
# current user; the uninstaller runs a copy of itself and ends at once, so
# both wait for the Wine server to be idle.
install_korvex() {
  wine "$1" /S /CurrentUser
  wineserver -w
}
uninstall_korvex() {
  wine "$1/Uninstall.exe" /S /CurrentUser
  wineserver -w
  wineserver -p30 || [[ $? == 2 ]]
}

# ---- the window under Wine ---------------------------------------------------

# window_check <korvex.exe> <screenshot.png>: starts the window three times on
# a virtual display and times each start until the window is mapped, then
# runs a worked example by the keyboard (Ctrl+F, the item's alias, Enter; Tab
# from the Item list is StartCalc, Space presses it) and saves a screenshot.
window_check() {
  local exe=$1 out=$2
  mkdir -p "$(dirname "$out")"
  # A Wine server started without a display (the installer's) would keep
  # every later window off the virtual one: end it first.
  wineserver -k 2>/dev/null || true
  xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24 -br" \
    bash "$root/scripts/windows.sh" --on-display "$exe" "$out"
}

on_display() {
  local exe=$1 out=$2 i t0 pid win check
  wine_ready
  # The Menu list as the window shows it: a glyph for every character of
  # every category name, every category visible without scrolling.
  check=$(dirname "$exe")/korvex-glyph-check.exe
  if ! (cd "$(dirname "$exe")" && wine "$check" >"$out.glyphs.txt" 2>&1); then
    tr -d "\r" <"$out.glyphs.txt" | sed "s/^/   /"
    echo "   the Menu list fails its check (above)"; return 1
  fi
  tr -d "\r" <"$out.glyphs.txt" | sed "s/^/   /"
  for i in 1 2 3; do
    t0=$(date +%s%N)
    wine "$exe" & pid=$!
    win=$(timeout 120 xdotool search --sync --onlyvisible --name '^Korvex$' | head -1) ||
      { echo "   the window did not appear"; kill "$pid" 2>/dev/null; return 1; }
    echo "   start $i: $(( ($(date +%s%N) - t0) / 1000000 )) ms until the window is mapped"
    ((i == 3)) && break
    kill "$pid"; wait "$pid" 2>/dev/null || true
  done
  sleep 2
  xdotool key --window "$win" ctrl+f; sleep 0.5
  xdotool type --window "$win" crc16; sleep 0.5
  xdotool key --window "$win" Return; sleep 1
  xdotool key --window "$win" Tab; sleep 0.3
  xdotool key --window "$win" space; sleep 2
  import -window root -trim +repage "$out"
  kill "$pid"; wait "$pid" 2>/dev/null || true
  echo "   screenshot: $out"
}

mode=${1:-all}
case $mode in
  --deps) deps "${2:-all}" ;;
  --test) test_mode ;;
  --ci) ci_mode ;;
  --on-display) on_display "$2" "$3" ;;  # window_check runs itself there
  all) package_mode ;;
  *) echo "usage: windows.sh [--deps [core|qt|all]|--test|--ci]" >&2; exit 2 ;;
esac; exit $?
