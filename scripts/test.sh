#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the full suite, then
# the core tests again under AddressSanitizer + UndefinedBehaviorSanitizer,
# the threaded ones under ThreadSanitizer, the bounded fuzzing; last a
# Release build of the benchmarks and tests (no run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

echo "== layout"
bash scripts/format-check.sh

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

echo "== build and test"
bash scripts/build.sh -DKORVEX_BUILD_TESTS=ON
ctest --preset default -j "$jobs"

# Over build/compile_commands.json, which the build above has written.
echo "== clang-tidy (bug-prone and performance checks, production code)"
bash scripts/tidy-check.sh

echo "== sanitizer build (ASan + UBSan) and test"
cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan -j "$jobs"

echo "== ThreadSanitizer build and test (the items that read files or search on worker threads, and the window that runs them on one)"
cmake --preset tsan >/dev/null
cmake --build --preset tsan
ctest --preset tsan -j "$jobs"

if [ -f scripts/fuzz-ci.sh ]; then
  echo "== fuzzing (bounded)"
  bash scripts/fuzz-ci.sh
fi

# Built, not run: the benchmarks (bench.sh runs them) and, with the tests,
# every file at -O3, where GCC's inlining sees more than at -O2 and warns
# about more; the bench preset treats warnings as errors.
echo "== Release (-O3) build of the benchmarks and tests"
cmake --preset bench -DKORVEX_BUILD_TESTS=ON >/dev/null
cmake --build --preset bench
