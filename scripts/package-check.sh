#!/usr/bin/env bash
# Installs the Debian package into a clean Debian 12 system and tries it there
# as a normal user: a throw-away debootstrap (minbase) root entered with
# chroot. Needs root, network access to the Debian mirror and a few minutes;
# not part of CI.
#   bash scripts/package-check.sh [build/korvex_<version>_<arch>.deb]
set -euo pipefail
cd "$(dirname "$0")/.."
deb=${1:-$(ls build/korvex_*.deb 2>/dev/null | sort -V | tail -1)}
[ -f "$deb" ] || { echo "no package: run bash scripts/package.sh first" >&2; exit 2; }
[ "$(id -u)" = 0 ] || { echo "package-check needs root (debootstrap, chroot)" >&2; exit 2; }
command -v debootstrap >/dev/null || apt-get install -y -qq debootstrap >/dev/null
mirror=${KORVEX_DEBIAN_MIRROR:-http://deb.debian.org/debian}

root=$(mktemp -d /tmp/korvex-check.XXXXXX)
chmod 755 "$root"  # the normal user inside must reach /
cleanup() {
  for m in proc sys dev/pts dev; do umount -l "$root/$m" 2>/dev/null || true; done
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT

echo "== debootstrap --variant=minbase bookworm into $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.log" 2>&1 || { tail -20 "$root.log"; exit 1; }
rm -f "$root.log"
mount -t proc proc "$root/proc"
mount -t sysfs sys "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }

echo "== apt install ./$(basename "$deb")"
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq man-db "/tmp/$(basename "$deb")" >/dev/null
in_root useradd --create-home --shell /bin/bash engineer

as_user() { chroot --userspec=engineer:engineer "$root" /usr/bin/env -i HOME=/home/engineer USER=engineer \
  PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"; }
echo "== as a normal user"
set -x
as_user korvex-cli --version
as_user korvex-cli --example crc16
as_user sh -c "cd /home/engineer && korvex-cli --example 'hex转bin文件' --A A1A2A3A4"
as_user test -f /home/engineer/.local/share/korvex/Bin.bin
as_user man -w korvex-cli
as_user bash -c 'source /usr/share/bash-completion/completions/korvex-cli && COMP_WORDS=(korvex-cli crc1) COMP_CWORD=1 && _korvex_cli && echo "${COMPREPLY[*]}"'
as_user sh -c 'QT_QPA_PLATFORM=offscreen timeout 2 korvex; status=$?; [ $status = 124 ] && echo "window ran for 2 s" || exit $status'
set +x
echo "package-check: all passed"
