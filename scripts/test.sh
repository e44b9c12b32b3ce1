#!/usr/bin/env bash
# Installs the dependencies, then builds and runs every test: the unit tests
# (warnings as errors), the format and clang-tidy checks, the unit tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer, the end-to-end tests
# against a simulated BMC, and a short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

echo "== unit tests"
scripts/build.sh release -DCMAKE_BUILD_TYPE=Release -DVANTORCTL_WERROR=ON
ctest --test-dir build/release --output-on-failure

echo "== clang-format and clang-tidy"
scripts/lint.sh

echo "== unit tests under ASan and UBSan"
scripts/build.sh sanitize -DCMAKE_BUILD_TYPE=Debug -DVANTORCTL_WERROR=ON -DVANTORCTL_SANITIZE=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/sanitize --output-on-failure

if [ -x tests/e2e/run.sh ]; then
  echo "== end-to-end tests"
  scripts/build.sh e2e -DCMAKE_BUILD_TYPE=Release -DVANTORCTL_WERROR=ON -DVANTORCTL_STATIC=ON -DVANTORCTL_TESTS=OFF
  tests/e2e/run.sh --bin build/e2e/src/vantorctl
fi

echo "== fuzz targets, 10 s each"
scripts/fuzz.sh 10
