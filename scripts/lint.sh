#!/usr/bin/env bash
# Checks the formatting of every C++ source without rewriting it, then runs
# clang-tidy on every source with a clang build's compile commands. Exit
# status 1 on any finding.
#
#   scripts/lint.sh
#   clang-format-16 -i <file>   (to format a file)
set -euo pipefail
cd "$(dirname "$0")/.."

status=0

echo "-- clang-format"
mapfile -t sources < <(git ls-files 'src/*.cpp' 'src/*.hpp' 'tests/*.cpp' 'tests/*.hpp')
clang-format-16 --dry-run --Werror "${sources[@]}" || status=1
# The fuzz target template is C++ under another suffix.
clang-format-16 --dry-run --Werror --assume-filename=tests/fuzz/command_fuzz.cpp <tests/fuzz/command_fuzz.cpp.in ||
  status=1

echo "-- clang-tidy"
# A clang configuration gives clang-tidy the flags clang needs (the fuzz
# targets and the unit tests included); nothing is built.
cmake -S . -B build/lint -G Ninja -DCMAKE_CXX_COMPILER=clang++-16 -DVANTORCTL_FUZZ=ON -DVANTORCTL_TESTS=ON >/dev/null
log=build/lint/clang-tidy.log
if ! run-clang-tidy-16 -quiet -p build/lint -j "$(nproc)" "$(pwd)/(src|tests)/" >"$log" 2>&1; then
  grep -E '(warning|error):' "$log" | sort -u || true
  echo "clang-tidy found problems; the whole report is in $log" >&2
  status=1
fi

exit "$status"
