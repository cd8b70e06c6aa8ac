#!/usr/bin/env bash
# Runs clang-tidy's bug-prone and performance checks (.clang-tidy) over the
# production code (algo, items, catalogue, workbench, text, platform, app,
# cli) with the compile commands of a build (build/ by default, as
# scripts/build.sh configures it) and fails on any finding, naming each. A
# false positive gets a NOLINT with the check's name and the reason.
#   bash scripts/tidy-check.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build}
command -v run-clang-tidy >/dev/null || { echo "run-clang-tidy is missing: bash scripts/setup.sh installs it (clang-tidy)" >&2; exit 1; }
[ -f "$build/compile_commands.json" ] || { echo "$build/compile_commands.json is missing: bash scripts/build.sh writes it" >&2; exit 1; }

# The moc files under the build folder and the tests are left out; headers
# count where they are production code.
production="^$root/(algo|items|catalogue|workbench|text|platform|app|cli)/"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
# The SM9 field code joins comparisons with & on purpose (CMakeLists.txt turns
# clang's warning off there); GCC's compile commands do not say so.
run-clang-tidy -quiet -j "$(nproc)" -p "$build" -extra-arg=-Wno-bitwise-instead-of-logical \
  -header-filter "$production" "$production" >"$log" 2>&1 || status=$?
# Without the colours clang-tidy is told to use; each finding once, though
# every file that includes its header reports it.
findings=$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E "^$root/[^:]+:[0-9]+:[0-9]+: (warning|error):" | sort -u || true)
if [ -n "$findings" ]; then
  echo "clang-tidy findings in production code (fix them, or NOLINT(check): reason for a false positive):"
  printf '%s\n' "${findings//$root\//}"
  exit 1
fi
if [ "$status" -ne 0 ]; then
  sed 's/\x1b\[[0-9;]*m//g' "$log" | tail -n 40
  echo "clang-tidy failed to run (see above)" >&2
  exit 1
fi
echo "tidy: no clang-tidy finding in production code"
