#!/usr/bin/env bash
# Korvex for 64-bit Windows, cross-built on Debian 12 with mingw-w64 and run
# under Wine. Run as root (it installs packages) from anywhere:
#
#   bash scripts/windows.sh            dependencies (once), korvex.exe and
#                                      korvex-cli.exe, the zip and the installer
#   bash scripts/windows.sh --deps [core|qt|all]
#                                      only build the dependency cache
#   bash scripts/windows.sh --test     cross-build the core and CLI tests and
#                                      run them under Wine
#   bash scripts/windows.sh --ci       what .ci/run calls: the CLI tests under
#                                      Wine when the dependency cache is there
#
# Dependencies come from Debian's own source packages (apt-get source) and are
# built once into $KORVEX_WINDOWS_CACHE (default /var/cache/korvex-windows),
# one folder per package and version, e.g. openssl-3.0.19-1~deb12u2/. A folder
# with a .done file is complete and is reused; delete it to rebuild.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cache=${KORVEX_WINDOWS_CACHE:-/var/cache/korvex-windows}
jobs=${KORVEX_WINDOWS_JOBS:-2}
triple=x86_64-w64-mingw32
toolchain=$root/packaging/windows/mingw-w64-x86_64.cmake
build=${KORVEX_WINDOWS_BUILD:-$root/build-windows}
dist=$root/dist

step_start=0
step() { step_name=$1; step_start=$(date +%s); echo "== $step_name"; }
step_done() { echo "== $step_name: $(( $(date +%s) - step_start )) s"; }

packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools ninja-build cmake wine64 wine nsis
  dpkg-dev zip xvfb xauth imagemagick libgtest-dev qt6-base-dev qt6-base-dev-tools)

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
  [[ -e $list ]] && return 0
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
  for ver in $(apt-cache showsrc "$pkg" | awk '/^Version:/{print $2}' | sort -Vru); do
    upstream=${ver#*:}; upstream=${upstream%-*}
    dir=$cache/src/$pkg-$upstream
    if (cd "$cache/src" && apt-get source -qq "$pkg=$ver" >&2 2>/dev/null) && [[ -d $dir ]]; then
      echo "$ver" >"$cache/src/$pkg.version"
      return 0
    fi
    echo "($pkg $ver is not on the mirror; trying an older one)" >&2
  done
  echo "apt-get source $pkg failed" >&2
  exit 1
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

build_openssl() {
  local pfx src b
  pfx=$(prefix_of openssl); [[ -e $pfx/.done ]] && return 0
  step "openssl -> $pfx"
  src=$(src_dir openssl); b=$cache/build/openssl
  rm -rf "$b" "$pfx"; mkdir -p "$b"
  (cd "$b" && "$src/Configure" mingw64 --cross-compile-prefix=$triple- \
     --prefix="$pfx" --libdir=lib shared no-tests >/dev/null \
   && make -j"$jobs" CC=$triple-gcc-posix build_libs >/dev/null \
   && make install_dev install_runtime_libs >/dev/null)
  touch "$pfx/.done"; rm -rf "$b"
  step_done
}

build_mbedtls() {
  local pfx src b
  pfx=$(prefix_of mbedtls); [[ -e $pfx/.done ]] && return 0
  step "mbedtls -> $pfx"
  src=$(src_dir mbedtls); b=$cache/build/mbedtls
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

# ICU is built twice from the same source: for this machine (its tools build
# the data) and for Windows. The data is the one Debian's libicu carries, so
# conversions give the same bytes on both systems.
build_icu() {
  local pfx src hb b
  pfx=$(prefix_of icu); [[ -e $pfx/.done ]] && return 0
  src=$(src_dir icu); hb=$cache/build/icu-host; b=$cache/build/icu
  if [[ ! -e $hb/.done ]]; then
    step "icu (host tools)"
    rm -rf "$hb"; mkdir -p "$hb"
    (cd "$hb" && "$src/source/configure" --disable-tests --disable-samples \
       --disable-extras --disable-icuio --disable-layoutex >/dev/null \
     && make -j"$jobs" >/dev/null)
    touch "$hb/.done"
    step_done
  fi
  step "icu -> $pfx"
  rm -rf "$b" "$pfx"; mkdir -p "$b"
  (cd "$b" && CC=$triple-gcc-posix CXX=$triple-g++-posix \
     "$src/source/configure" --host=$triple --with-cross-build="$hb" --prefix="$pfx" \
       --enable-shared --disable-static --disable-tests --disable-samples \
       --disable-extras --disable-icuio --disable-layoutex --disable-tools >/dev/null \
   && make -j"$jobs" >/dev/null && make install >/dev/null)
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
  src=$(src_dir qt6-base); b=$cache/build/qt6-base
  rm -rf "$pfx"
  KORVEX_WINDOWS_DEPS= cmake -G Ninja -S "$src" -B "$b" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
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
    qt) build_qt ;;
    all) build_openssl; build_mbedtls; build_googletest; build_icu; build_qt ;;
    *) echo "usage: windows.sh --deps [core|qt|all]" >&2; exit 2 ;;
  esac
}

mode=${1:-all}
case $mode in
  --deps) deps "${2:-all}" ;;
  *) echo "usage: windows.sh [--deps [core|qt|all]|--test|--ci]" >&2; exit 2 ;;
esac; exit $?
