#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FABRANE_BUILD_DIR:-$root/build}"

bash "$root/tools/install-deps.sh"
bash "$root/tools/build.sh"

export QT_QPA_PLATFORM=offscreen
export QT_QUICK_BACKEND=software
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300
