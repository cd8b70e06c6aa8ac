#!/usr/bin/env bash
# Tries Korvex as a new user and a packager would, on fresh Debian 12 systems
# (throw-away debootstrap minbase roots entered with chroot):
#   1. a build root: a clean clone of the committed HEAD, `bash
#      scripts/package.sh` there (setup, release build, .deb) and lintian;
#      with --run-sh first `bash scripts/run.sh`, timed to its first window;
#   2. a second, untouched root: `apt install` of that package, then as a
#      normal user korvex-cli --version, every item's --example, the exit
#      codes 0/1/2, both manual pages, the completion, the window offscreen;
#      then `apt remove` must leave none of the package's files behind.
# Needs root, network access to this machine's Debian mirror (the first apt
# source for bookworm main; KORVEX_DEBIAN_MIRROR chooses another) and some
# time (the whole build runs twice with --run-sh); not part of CI.
#   bash scripts/package-check.sh [--run-sh]
set -euo pipefail
cd "$(dirname "$0")/.."
time_run_sh=false
[ "${1:-}" = "--run-sh" ] && time_run_sh=true
[ "$(id -u)" = 0 ] || { echo "package-check needs root (debootstrap, chroot)" >&2; exit 2; }
command -v debootstrap >/dev/null || apt-get install -y -qq debootstrap >/dev/null
source scripts/apt-mirror.sh
mirror=${KORVEX_DEBIAN_MIRROR:-}
if [ -z "$mirror" ]; then
  mirror=$(apt_mirror bookworm) || {
    echo "package-check: no apt source for bookworm main in /etc/apt/sources.list or /etc/apt/sources.list.d; set KORVEX_DEBIAN_MIRROR" >&2
    exit 2
  }
fi
commit=$(git rev-parse HEAD)
[ -z "$(git status --porcelain --untracked-files=no)" ] ||
  echo "note: uncommitted changes are not checked; the clone is of $commit" >&2

work=$(mktemp -d /tmp/korvex-check.XXXXXX)
chmod 755 "$work"  # the normal user inside must reach /
roots=()
cleanup() {
  for r in "${roots[@]}"; do
    for m in dev/pts dev sys proc; do umount -l "$r/$m" 2>/dev/null || true; done
  done
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
seconds() { date +%s; }
report=()
note() { report+=("$1"); echo "   $1"; }

echo "== debootstrap --variant=minbase bookworm"
start=$(seconds)
debootstrap --variant=minbase bookworm "$work/base" "$mirror" >"$work/debootstrap.log" 2>&1 ||
  { tail -20 "$work/debootstrap.log"; exit 1; }
note "debootstrap: $(($(seconds) - start)) s"

# A copy of the fresh root, ready to enter.
new_root() {
  cp -a "$work/base" "$1"
  chmod 755 "$1"
  roots+=("$1")
  mount -t proc proc "$1/proc"
  mount -t sysfs sys "$1/sys"
  mount --bind /dev "$1/dev"
  mount --bind /dev/pts "$1/dev/pts"
  cp /etc/resolv.conf "$1/etc/resolv.conf"
}
in_root() { local r=$1; shift; chroot "$r" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 HOME=/root "$@"; }

# ---- 1. the build root ------------------------------------------------------
build=$work/build
new_root "$build"
in_root "$build" sh -c 'apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends git ca-certificates >/dev/null'
git clone -q --no-checkout "$PWD" "$build/root/korvex"
git -C "$build/root/korvex" checkout -q --detach "$commit"
if $time_run_sh; then
  echo "== bash scripts/run.sh (no display: builds, then lists the items)"
  start=$(seconds)
  in_root "$build" nice bash -c 'cd /root/korvex && bash scripts/run.sh' >"$work/run.log" 2>&1 ||
    { tail -30 "$work/run.log"; exit 1; }
  note "run.sh to its first window (setup + build): $(($(seconds) - start)) s"
  note "packages installed by run.sh: $(in_root "$build" dpkg-query -W -f='${Status}\n' | grep -c 'install ok installed')"
fi
echo "== bash scripts/package.sh"
start=$(seconds)
in_root "$build" nice bash -c 'cd /root/korvex && bash scripts/package.sh' >"$work/package.log" 2>&1 ||
  { tail -30 "$work/package.log"; exit 1; }
note "package.sh: $(($(seconds) - start)) s"
deb=$(ls "$build"/root/korvex/build/korvex_*.deb)
echo "== lintian"
in_root "$build" sh -c 'DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends lintian >/dev/null'
in_root "$build" lintian --no-tag-display-limit "/root/korvex/build/$(basename "$deb")" | tee "$work/lintian.txt" || true
if grep -Eq '^[EW]: ' "$work/lintian.txt"; then
  echo "lintian reports errors or warnings" >&2
  exit 1
fi
note "lintian: no error or warning ($(grep -c . "$work/lintian.txt" || true) other lines)"

# ---- 2. a fresh root: install, try as a normal user, remove -------------------
try=$work/try
new_root "$try"
cp "$deb" "$try/tmp/"
echo "== apt install ./$(basename "$deb")"
in_root "$try" apt-get update -qq
in_root "$try" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq man-db bash-completion \
  "/tmp/$(basename "$deb")" >/dev/null
in_root "$try" useradd --create-home --shell /bin/bash engineer
as_user() { chroot --userspec=engineer:engineer "$try" /usr/bin/env -i HOME=/home/engineer USER=engineer \
  PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"; }
fail() { echo "package-check: $*" >&2; exit 1; }

echo "== as a normal user"
as_user korvex-cli --version
as_user korvex --version | grep -qx 'korvex [0-9.]*' || fail "korvex --version"
as_user env -u DISPLAY korvex --help | grep -q '^Usage: korvex' || fail "korvex --help opened no usage text"

# Every item's example: the ones --list marks run (exit 0), the others say in
# one line what they still need (exit 2).
as_user bash -c '
  cd /home/engineer
  korvex-cli --list | while IFS=$'"'"'\t'"'"' read -r name alias mark; do
    [ -n "$alias" ] || continue
    korvex-cli --example "$alias" >/dev/null 2>err; status=$?
    if [ "$mark" = example ]; then
      [ $status = 0 ] || { echo "--example $alias: exit $status: $(cat err)"; exit 1; }
    else
      [ $status = 2 ] || [ $status = 1 ] || { echo "--example $alias: exit $status"; exit 1; }
      [ "$(wc -l <err)" = 1 ] || { echo "--example $alias: not one line on stderr"; exit 1; }
    fi
  done' || fail "examples"
note "every item's --example: as --list marks it"
as_user korvex-cli crc16 --A A1A2A3A4 --B 0x1021 --C 0x0000 >/dev/null || fail "exit 0"
set +e
as_user korvex-cli sm2-verify --A 00 >/dev/null 2>"$try/tmp/err1"; s1=$?
as_user korvex-cli no-such-item >/dev/null 2>"$try/tmp/err2"; s2=$?
set -e
[ $s1 = 1 ] && grep -qx 'korvex-cli: sm2-verify: R len not 32' "$try/tmp/err1" || fail "exit 1: $s1 $(cat "$try/tmp/err1")"
[ $s2 = 2 ] && [ "$(wc -l <"$try/tmp/err2")" = 1 ] || fail "exit 2: $s2"
note "exit codes 0, 1 (one line on stderr), 2"
for page in korvex korvex-cli; do
  as_user env MANWIDTH=80 man -P cat "$page" >"$try/tmp/$page.txt" 2>"$try/tmp/$page.err" || fail "man $page"
  [ ! -s "$try/tmp/$page.err" ] || fail "man $page: $(cat "$try/tmp/$page.err")"
  grep -q '^ITEMS' "$try/tmp/$page.txt" || fail "man $page has no ITEMS"
done
note "man -P cat korvex, korvex-cli: rendered without a warning"
as_user bash -c '
  mkdir -p "/home/engineer/two words" && touch "/home/engineer/two words/image one.bin"
  cd /home/engineer
  source /usr/share/bash-completion/completions/korvex-cli
  COMP_WORDS=(korvex-cli crc1); COMP_CWORD=1; _korvex_cli; [ "${COMPREPLY[*]}" = "crc16" ] || exit 1
  COMP_WORDS=(korvex-cli --A-f); COMP_CWORD=1; _korvex_cli; [ "${COMPREPLY[*]}" = "--A-file" ] || exit 1
  COMP_WORDS=(korvex-cli sha256 --A-bin tw); COMP_CWORD=3; _korvex_cli; [ "${COMPREPLY[*]}" = "two words" ] || exit 1
  COMP_WORDS=(korvex-cli sha256 --A-bin "two words/"); COMP_CWORD=3; _korvex_cli
  [ "${COMPREPLY[*]}" = "two words/image one.bin" ] || exit 1' || fail "completion"
note "completion: aliases, options, file names with spaces"
as_user sh -c 'QT_QPA_PLATFORM=offscreen timeout 3 korvex; status=$?; [ $status = 124 ]' || fail "the window did not run"
note "the window ran offscreen for 3 s"

echo "== apt remove korvex"
in_root "$try" dpkg -L korvex >"$work/files.txt"
in_root "$try" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq korvex >/dev/null
left=$(while read -r f; do [ -f "$try$f" ] || [ -L "$try$f" ] && echo "$f"; done <"$work/files.txt" || true)
[ -z "$left" ] || fail "apt remove left: $left"
! in_root "$try" dpkg-query -W -f='${Status}' korvex 2>/dev/null | grep -q 'ok installed' || fail "still installed"
note "apt remove: none of the package's $(grep -c . "$work/files.txt") paths left"

echo "package-check: all passed"
printf '  %s\n' "${report[@]}"
