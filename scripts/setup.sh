#!/usr/bin/env bash
# Installs what building and testing vantorctl needs, from Debian's packages.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# clang-16 with its runtime libraries builds the libFuzzer targets; llvm-16
# brings the symbolizer that turns sanitizer reports into source lines;
# clang-format-16 and clang-tidy-16 are the linters.
packages=(g++ cmake ninja-build libfmt-dev libcli11-dev libgtest-dev libgmock-dev clang-16 libclang-rt-16-dev llvm-16
  clang-format-16 clang-tidy-16)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -ne 0 ]; then
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-upgrade --no-install-recommends "${missing[@]}"
fi

if [ -x tests/e2e/install-deps.sh ]; then
  $SUDO tests/e2e/install-deps.sh
fi
