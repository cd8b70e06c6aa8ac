# Sourced, not run: apt_mirror SUITE [ROOT] prints the URI of the first apt
# source of ROOT (default /) that serves SUITE's main component, read as apt
# reads them: /etc/apt/sources.list, then /etc/apt/sources.list.d/ in name
# order, one-line "deb [options] URI suite components" entries in *.list and
# deb822 stanzas (Types/URIs/Suites/Components/Enabled) in *.sources. Only
# http, https, ftp and file URIs count (what debootstrap can fetch from);
# deb-src entries, comments and disabled stanzas are skipped. The URI is
# printed without a trailing slash. Returns 1, printing nothing, when no
# source serves SUITE main.
apt_mirror() {
  local suite=$1 root=${2:-} f uri
  local files=("$root/etc/apt/sources.list")
  for f in "$root"/etc/apt/sources.list.d/*; do
    case $f in *.list | *.sources) files+=("$f") ;; esac
  done
  for f in "${files[@]}"; do
    [ -f "$f" ] || continue
    case $f in
      *.sources) uri=$(_apt_mirror_deb822 "$suite" "$f") ;;
      *) uri=$(_apt_mirror_one_line "$suite" "$f") ;;
    esac
    if [ -n "$uri" ]; then
      printf '%s\n' "${uri%/}"
      return 0
    fi
  done
  return 1
}

_apt_mirror_one_line() {
  awk -v suite="$1" '
    function fetchable(u) { return u ~ /^(https?|ftp):\/\// || u ~ /^file:\// }
    { sub(/#.*/, "") }
    $1 == "deb" {
      i = 2
      if ($i ~ /^\[/) {
        while (i <= NF && $i !~ /\]$/)
          i++
        i++
      }
      if ($(i + 1) != suite || !fetchable($i))
        next
      for (j = i + 2; j <= NF; j++)
        if ($j == "main") {
          print $i
          exit
        }
    }' "$2"
}

_apt_mirror_deb822() {
  awk -v suite="$1" '
    function has(list, word,   a, n, k) {
      n = split(list, a, /[ \t]+/)
      for (k = 1; k <= n; k++)
        if (a[k] == word)
          return 1
      return 0
    }
    function flush(   u, n, k) {
      if (!found && has(f["types"], "deb") && tolower(f["enabled"]) != "no" && has(f["suites"], suite) &&
          has(f["components"], "main")) {
        n = split(f["uris"], u, /[ \t]+/)
        for (k = 1; k <= n; k++)
          if (u[k] ~ /^(https?|ftp):\/\// || u[k] ~ /^file:\//) {
            print u[k]
            found = 1
            break
          }
      }
      delete f
      key = ""
    }
    function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
    /^#/ { next }
    /^[ \t]*$/ { flush(); next }
    /^[ \t]/ { if (key != "") f[key] = f[key] " " trim($0); next }
    {
      colon = index($0, ":")
      if (colon == 0) { key = ""; next }
      key = tolower(trim(substr($0, 1, colon - 1)))
      f[key] = trim(substr($0, colon + 1))
    }
    END { flush() }' "$2"
}
