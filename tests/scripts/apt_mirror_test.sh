#!/usr/bin/env bash
# apt_mirror (scripts/apt-mirror.sh) on sample apt source trees: one-line and
# deb822 files, comments, options, deb-src, disabled stanzas, third-party
# sources with a "main" of their own, and a tree with no source for the suite.
#   bash apt_mirror_test.sh path/to/scripts/apt-mirror.sh
set -euo pipefail
source "$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# tree NAME: an empty root with /etc/apt/sources.list.d.
tree() { mkdir -p "$work/$1/etc/apt/sources.list.d"; echo "$work/$1"; }

# expect NAME SUITE WANTED: apt_mirror SUITE on the tree prints WANTED (empty:
# prints nothing and fails).
expect() {
  local got status=0
  got=$(apt_mirror "$2" "$work/$1") || status=$?
  if [ -z "$3" ] && { [ "$status" = 0 ] || [ -n "$got" ]; }; then
    echo "FAIL $1: expected no mirror, got '$got' (status $status)"
    failures=$((failures + 1))
  elif [ -n "$3" ] && { [ "$status" != 0 ] || [ "$got" != "$3" ]; }; then
    echo "FAIL $1: expected '$3', got '$got' (status $status)"
    failures=$((failures + 1))
  else
    echo "ok   $1"
  fi
}

# One-line sources.list: comments, deb-src and cdrom before the entry, options
# in brackets (with and without spaces), a trailing slash.
r=$(tree one-line)
cat >"$r/etc/apt/sources.list" <<'LIST'
# deb http://commented.example.org/debian bookworm main
deb cdrom:[Debian GNU/Linux 12]/ bookworm main
deb-src http://source.example.org/debian bookworm main
deb [ arch=amd64 ] http://other.example.org/debian bookworm-security main
deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://mirror.example.org/debian/ bookworm main contrib
deb http://later.example.org/debian bookworm main
LIST
expect one-line bookworm http://mirror.example.org/debian

# deb822 as a fresh installation writes it: a commented snapshot URI, the
# security archive first, then the main archive with two suites.
r=$(tree deb822)
cat >"$r/etc/apt/sources.list.d/debian.sources" <<'SOURCES'
Types: deb
URIs: http://security.example.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb deb-src
# http://snapshot.example.org/archive/debian/20250520T000000Z
URIs: https://mirror.example.net/debian
Suites: bookworm bookworm-updates
Components: main non-free-firmware
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
expect deb822 bookworm https://mirror.example.net/debian

# An empty sources.list; in sources.list.d, name order: a third-party list
# with its own "main", a disabled stanza, a deb-src-only stanza, folded field
# values (URIs on a continuation line, lower-case field names), then the
# mirror; files of other extensions are not read.
r=$(tree folded)
: >"$r/etc/apt/sources.list"
echo 'deb https://vendor.example.com/apt nodistro main' >"$r/etc/apt/sources.list.d/a-vendor.list"
echo 'deb http://disabled-file.example.org/debian bookworm main' >"$r/etc/apt/sources.list.d/b.list.disabled"
cat >"$r/etc/apt/sources.list.d/c-debian.sources" <<'SOURCES'
Types: deb
URIs: http://off.example.org/debian
Suites: bookworm
Components: main
Enabled: no

Types: deb-src
URIs: http://src.example.org/debian
Suites: bookworm
Components: main

types: deb
uris:
 cdrom:/media/cdrom/
 ftp://ftp.example.org/pub/debian/
suites: bookworm
components: contrib
  main
SOURCES
expect folded bookworm ftp://ftp.example.org/pub/debian

# sources.list comes before sources.list.d.
r=$(tree order)
echo 'deb file:/srv/debian bookworm main' >"$r/etc/apt/sources.list"
printf 'Types: deb\nURIs: http://d.example.org/debian\nSuites: bookworm\nComponents: main\n' \
  >"$r/etc/apt/sources.list.d/debian.sources"
expect order bookworm file:/srv/debian

# No source serves the suite's main: nothing, and a failure.
r=$(tree none)
echo 'deb http://mirror.example.org/debian trixie main' >"$r/etc/apt/sources.list"
echo 'deb https://vendor.example.com/apt nodistro main' >"$r/etc/apt/sources.list.d/vendor.list"
expect none bookworm ''
tree empty >/dev/null
expect empty bookworm ''

# A long file of comments and other suites, the entry at its end.
r=$(tree long)
for i in $(seq 1 5000); do
  echo "# entry $i"
  echo "deb http://m$i.example.org/debian sid main"
done >"$r/etc/apt/sources.list"
echo 'deb http://last.example.org/debian bookworm main' >>"$r/etc/apt/sources.list"
expect long bookworm http://last.example.org/debian

[ "$failures" = 0 ] || { echo "$failures failed"; exit 1; }
echo "all passed"
