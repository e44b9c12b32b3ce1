#!/usr/bin/env bash
# Runs end-to-end cases: the tool inside a QEMU guest with the kernel's IPMI
# drivers, against the simulated BMC of bmc/. See README.md in this folder.
#
#   tests/e2e/run.sh --bin build/e2e/src/vantorctl [--keep] [case or folder ...]
#
# Without case arguments every case under tests/e2e/cases/ runs. Exit status:
# 0 when every case passes, 1 when a case fails, 2 for a usage error, 3 when
# the bed itself fails.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=lib/bed.sh
. "$here/lib/bed.sh"

usage() {
  echo "usage: $0 --bin <vantorctl> [--keep] [case-dir | folder-of-cases ...]" >&2
  exit 2
}

BED_BIN=
paths=()
while [ $# -gt 0 ]; do
  case "$1" in
    --bin) [ $# -ge 2 ] || usage; BED_BIN=$2; shift 2 ;;
    --bin=*) BED_BIN=${1#--bin=}; shift ;;
    --keep) BED_KEEP=1; shift ;;
    -h | --help) usage ;;
    -*) usage ;;
    *) paths+=("$1"); shift ;;
  esac
done
[ -n "$BED_BIN" ] || usage
[ ${#paths[@]} -gt 0 ] || paths=("$here/cases")

# A case is a folder holding args, stdout, stderr and status.
cases=()
for p in "${paths[@]}"; do
  [ -d "$p" ] || bed_die "no such case folder: $p"
done
while IFS= read -r c; do
  cases+=("$c")
done < <(
  for p in "${paths[@]}"; do
    find "$p" -name args -type f | while IFS= read -r a; do
      (cd "$(dirname "$a")" && pwd)
    done
  done | LC_ALL=C sort -u
)
[ ${#cases[@]} -gt 0 ] || bed_die "no cases found in ${paths[*]}"

bad=0
for c in "${cases[@]}"; do
  for f in args stdout stderr status; do
    [ -f "$c/$f" ] || { bed_note "$c: missing file '$f'"; bad=1; }
  done
  if [ -f "$c/status" ] && ! grep -qxE '[0-9]+' "$c/status"; then
    bed_note "$c/status: must hold one decimal exit status"; bad=1
  fi
  if [ -f "$c/env" ] && grep -qv '=' "$c/env"; then
    bed_note "$c/env: every line must be NAME=VALUE"; bad=1
  fi
  if [ -f "$c/queued-events" ] && ! grep -qxE '[0-9]+' "$c/queued-events"; then
    bed_note "$c/queued-events: must hold one decimal count"; bad=1
  fi
  if [ -f "$c/queued-events" ] && [ ! -f "$c/sim" ]; then
    bed_note "$c: queued-events needs a sim step"; bad=1
  fi
done
[ "$bad" = 0 ] || exit 2

trap bed_cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

bed_init

# Cases with a simulator step change the BMC's state (sensor values, SEL,
# event buffer); they run after all others so that those see the BMC exactly
# as bmc/ describes it.
ids=()
for pass in plain sim; do
  for c in "${cases[@]}"; do
    if [ -f "$c/sim" ]; then [ "$pass" = sim ] || continue; else [ "$pass" = plain ] || continue; fi
    bed_add_case "$c"
    ids+=("$BED_ID")
  done
done

start=$SECONDS
bed_run
guest_ok=$?
elapsed=$((SECONDS - start))

root=$(cd "$here/../.." && pwd)
passed=0
failed=0
for id in "${ids[@]}"; do
  c=$(cat "$BED_WORK/out/$id.path")
  name=${c#"$root"/}
  out=$BED_WORK/out/$id
  if [ ! -f "$out.status" ]; then
    echo "FAIL $name: no result (the guest did not run it)"
    failed=$((failed + 1))
    continue
  fi
  ok=1
  report=
  want_status=$(tr -d '\n' <"$c/status")
  got_status=$(tr -d '\n' <"$out.status")
  if [ "$got_status" = bed ]; then
    ok=0
    report+="  the bed could not run this case: $(cat "$out.stderr")"$'\n'
  else
    if [ "$want_status" != "$got_status" ]; then
      ok=0
      report+="  exit status: expected $want_status, got $got_status"$'\n'
    fi
    for s in stdout stderr; do
      if ! cmp -s "$c/$s" "$out.$s"; then
        ok=0
        report+=$(diff -u --label "expected $s" --label "actual $s" "$c/$s" "$out.$s")$'\n'
      fi
    done
  fi
  if [ "$ok" = 1 ]; then
    echo "PASS $name"
    passed=$((passed + 1))
  else
    echo "FAIL $name"
    printf '%s' "$report"
    failed=$((failed + 1))
  fi
done

echo "e2e: ${#ids[@]} cases in one guest boot, ${elapsed}s"
echo "$passed passed, $failed failed"
if [ "$guest_ok" -ne 0 ]; then
  exit 3
fi
[ "$failed" -eq 0 ]
