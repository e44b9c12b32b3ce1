#!/usr/bin/env bash
# Installs what the end-to-end bed needs on a Debian 12 machine (run as root)
# and unpacks the guest kernel into the bed's cache. Nothing already installed
# is upgraded, and the guest kernel package is only unpacked, never installed.
#
#   tests/e2e/install-deps.sh            # packages + guest kernel
#   tests/e2e/install-deps.sh --kernel   # guest kernel only (no apt-get install)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cache=${VANTORCTL_E2E_CACHE:-$here/.cache}

packages=(qemu-system-x86 busybox-static cpio openipmi kmod xz-utils)

want_packages=1
case "${1:-}" in
  --kernel) want_packages=0 ;;
  "") ;;
  *) echo "usage: $0 [--kernel]" >&2; exit 2 ;;
esac

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps.sh: must run as root (apt-get)" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq

if [ "$want_packages" = 1 ]; then
  apt-get install -y -qq --no-upgrade --no-install-recommends "${packages[@]}" >/dev/null
fi

# The guest runs Debian's stock kernel: whatever linux-image-amd64 currently
# points at.
kpkg=$(apt-cache depends linux-image-amd64 |
  sed -n 's/^ *Depends: \(linux-image-[0-9][^ ]*-amd64\)$/\1/p' | sed -n 1p)
if [ -z "$kpkg" ]; then
  echo "install-deps.sh: cannot tell which kernel linux-image-amd64 depends on" >&2
  exit 1
fi
kver=${kpkg#linux-image-}
kdir=$cache/kernel/$kver

if [ -f "$kdir/complete" ]; then
  echo "guest kernel $kver already unpacked in $kdir"
  exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vantorctl-kernel.XXXXXX")
trap 'rm -rf "$work"' EXIT
# apt-get download writes as the unprivileged _apt user where it can.
chown _apt "$work" 2>/dev/null || true
(cd "$work" && apt-get download -qq "$kpkg")
deb=$(echo "$work"/*.deb)
dpkg -x "$deb" "$work/root"

rm -rf "$kdir"
mkdir -p "$kdir/modules"
cp "$work/root/boot/vmlinuz-$kver" "$kdir/vmlinuz"
for m in ipmi_msghandler ipmi_si ipmi_devintf; do
  ko=$(find "$work/root/lib/modules/$kver" -name "$m.ko*" | sed -n 1p)
  if [ -z "$ko" ]; then
    echo "install-deps.sh: module $m not found in $kpkg" >&2
    exit 1
  fi
  case "$ko" in
    *.ko.xz) xz -dc "$ko" >"$kdir/modules/$m.ko" ;;
    *.ko) cp "$ko" "$kdir/modules/$m.ko" ;;
    *) echo "install-deps.sh: unexpected module file $ko" >&2; exit 1 ;;
  esac
done
echo "$kver" >"$kdir/complete"
# Older unpacked kernels are of no further use.
find "$cache/kernel" -mindepth 1 -maxdepth 1 -type d ! -name "$kver" -exec rm -rf {} +
echo "guest kernel $kver unpacked in $kdir"
