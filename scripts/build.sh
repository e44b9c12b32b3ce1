#!/usr/bin/env bash
# Builds vantorctl into build/<name>: build.sh <name> [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
name="$1"
shift
cmake -S . -B "build/$name" -G Ninja "$@" >/dev/null
ninja -C "build/$name"
