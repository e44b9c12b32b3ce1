#!/usr/bin/env bash
# Builds vantorctl and runs its main job: the controller's identity and the
# sensor list. Without an IPMI device on this machine, the tool runs in a
# small virtual machine against a simulated BMC.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -e /dev/ipmi0 ] || [ -e /dev/ipmi/0 ] || [ -e /dev/ipmidev/0 ]; then
  scripts/build.sh release -DCMAKE_BUILD_TYPE=Release -DVANTORCTL_TESTS=OFF >/dev/null
  build/release/src/vantorctl mc info
  build/release/src/vantorctl sensor list
else
  scripts/build.sh e2e -DCMAKE_BUILD_TYPE=Release -DVANTORCTL_STATIC=ON -DVANTORCTL_TESTS=OFF >/dev/null
  tests/e2e/demo.sh --bin build/e2e/src/vantorctl
fi
