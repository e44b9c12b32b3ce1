#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for SECONDS (default 30) from its
# seed corpus in tests/fuzz/corpus/. One line per target; exit status 1 when
# any target crashed, leaked, hung or failed a check. The failing input is
# kept under fuzz-artifacts/<target>/.
#
#   scripts/fuzz.sh [SECONDS]
#   build/fuzz/tests/fuzz/<target>_fuzz fuzz-artifacts/<target>/<file>   (replay)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
case "$seconds" in
  '' | *[!0-9]*) echo "usage: $0 [SECONDS]" >&2; exit 2 ;;
esac

scripts/build.sh fuzz -DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g" -DVANTORCTL_TESTS=OFF -DVANTORCTL_FUZZ=ON -DVANTORCTL_WERROR=ON

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer-16 || command -v llvm-symbolizer || true)}

failed=0
for seeds in tests/fuzz/corpus/*/; do
  target=$(basename "$seeds")
  bin=build/fuzz/tests/fuzz/${target}_fuzz
  work=build/fuzz/corpus/$target
  artifacts=fuzz-artifacts/$target
  rm -rf "$artifacts"
  mkdir -p "$work" "$artifacts"
  log=build/fuzz/$target.log
  # New inputs go to the work corpus; the committed seeds stay as they are.
  # -timeout catches a run that hangs, -error_exitcode a failed check.
  status=0
  "$bin" "$work" "$seeds" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -n 1 | cut -d' ' -f2)
  crashes=$(find "$artifacts" -type f ! -name 'slow-unit-*' | wc -l)
  printf '%-8s runs %-8s coverage %-6s crashes %s\n' "$target" "${runs:-0}" "${cov:-0}" "$crashes"
  if [ "$status" -ne 0 ] || [ "$crashes" -ne 0 ]; then
    failed=1
    echo "---- $target: exit status $status; the end of $log:"
    tail -n 40 "$log"
  fi
done
exit "$failed"
