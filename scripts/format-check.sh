#!/usr/bin/env bash
# Fails when a C++ file of the tree is not laid out as .clang-format says
# (Debian 12's clang-format 14), naming each such file; `clang-format -i FILE`
# mends one. The catalogue's rows are laid out by hand between
# "clang-format off" and "on".
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format is missing: bash scripts/setup.sh installs it" >&2; exit 1; }
bad=()
while IFS= read -r -d '' f; do
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done < <(git ls-files -z '*.cpp' '*.h')
if ((${#bad[@]})); then
  echo "not formatted as .clang-format says (clang-format -i mends them):"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "layout: every C++ file as .clang-format says"
