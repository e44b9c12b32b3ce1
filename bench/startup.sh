#!/usr/bin/env bash
# Start-up cost of vantorctl: median wall time, CPU time and peak memory over
# 20 runs of `vantorctl -V` and of `vantorctl mc info` (on a machine without
# an IPMI device the latter ends at the open failure), beside a trivial C
# program for comparison. Usage: bench/startup.sh [path/to/vantorctl]
set -euo pipefail
cd "$(dirname "$0")/.."

runs=20
bin="${1:-build/release/src/vantorctl}"
if [ ! -x "$bin" ]; then
  scripts/build.sh release -DCMAKE_BUILD_TYPE=Release >/dev/null
  bin=build/release/src/vantorctl
fi
if [ ! -x /usr/bin/time ]; then
  echo "bench/startup.sh needs /usr/bin/time (Debian package: time)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'int main(void) { return 0; }\n' >"$work/trivial.c"
cc -O2 -o "$work/trivial" "$work/trivial.c"

# Prints "wall_ms cpu_ms max_rss_kb" medians of a command run $runs times.
measure() {
  local samples="$work/samples"
  : >"$samples"
  for _ in $(seq "$runs"); do
    local start=$EPOCHREALTIME
    /usr/bin/time -f '%U %S %M' -o "$work/one" "$@" >/dev/null 2>&1 || true
    local end=$EPOCHREALTIME
    awk -v s="$start" -v e="$end" '{ printf "%.3f %.3f %d\n", (e - s) * 1000, ($1 + $2) * 1000, $3 }' \
      "$work/one" >>"$samples"
  done
  median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
  printf '%s %s %s\n' "$(cut -d' ' -f1 "$samples" | median)" "$(cut -d' ' -f2 "$samples" | median)" \
    "$(cut -d' ' -f3 "$samples" | median)"
}

printf '%-28s %10s %10s %12s\n' "command (median of $runs)" "wall ms" "cpu ms" "peak KiB"
for row in "trivial C program|$work/trivial" "vantorctl -V|$bin -V" "vantorctl mc info|$bin mc info"; do
  label="${row%%|*}"
  read -r -a cmd <<<"${row#*|}"
  read -r wall cpu rss < <(measure "${cmd[@]}")
  printf '%-28s %10s %10s %12s\n' "$label" "$wall" "$cpu" "$rss"
done
echo "(wall time includes starting /usr/bin/time itself; it reports CPU time in steps of 10 ms;"
echo " peak memory is the maximum resident set size)"
