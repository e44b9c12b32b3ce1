#!/usr/bin/env bash
# Shows the tool at work on a machine without a BMC: boots the end-to-end
# guest against the simulated BMC and prints what the tool prints there.
#
#   tests/e2e/demo.sh --bin build/e2e/src/vantorctl [-- <arguments> ...]
#
# Without arguments it runs `vantorctl mc info` and `vantorctl sensor list`;
# after "--" it runs the one command line given instead.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=lib/bed.sh
. "$here/lib/bed.sh"

usage() {
  echo "usage: $0 --bin <vantorctl> [-- <arguments> ...]" >&2
  exit 2
}

BED_BIN=
custom=()
have_custom=0
while [ $# -gt 0 ]; do
  case "$1" in
    --bin) [ $# -ge 2 ] || usage; BED_BIN=$2; shift 2 ;;
    --bin=*) BED_BIN=${1#--bin=}; shift ;;
    --) shift; [ $# -gt 0 ] || usage; custom=("$@"); have_custom=1; break ;;
    *) usage ;;
  esac
done
[ -n "$BED_BIN" ] || usage

trap bed_cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

bed_init

commands=()
if [ "$have_custom" = 1 ]; then
  commands+=("$(printf '%s\n' "${custom[@]}")")
else
  commands+=($'mc\ninfo' $'sensor\nlist')
fi

ids=()
n=0
for c in "${commands[@]}"; do
  n=$((n + 1))
  mkdir -p "$BED_WORK/demo/$n"
  printf '%s\n' "$c" >"$BED_WORK/demo/$n/args"
  bed_add_case "$BED_WORK/demo/$n"
  ids+=("$BED_ID")
done

bed_run
rc=$?

for i in "${!ids[@]}"; do
  id=${ids[$i]}
  echo "\$ vantorctl $(tr '\n' ' ' <"$BED_WORK/demo/$((i + 1))/args" | sed 's/ $//')"
  if [ -f "$BED_WORK/out/$id.status" ]; then
    cat "$BED_WORK/out/$id.stdout"
    cat "$BED_WORK/out/$id.stderr" >&2
    st=$(cat "$BED_WORK/out/$id.status")
    [ "$st" = 0 ] || printf '\n(exit status %s)\n' "$st"
  else
    echo "(did not run)"
  fi
  echo
done
exit "$rc"
