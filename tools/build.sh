#!/usr/bin/env bash
# Configures and builds everything into build/ (or $FABRANE_BUILD_DIR).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FABRANE_BUILD_DIR:-$root/build}"
jobs="${FABRANE_BUILD_JOBS:-$(nproc)}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${FABRANE_BUILD_TYPE:-Release}" >/dev/null
cmake --build "$build" --parallel "$jobs"
