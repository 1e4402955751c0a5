#!/usr/bin/env bash
# Renders every shared control, container and the toast list on a virtual X display into a PNG
# (default build/gallery.png). Fails when the views write any warning.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FABRANE_BUILD_DIR:-$root/build}"
output="$(realpath -m "${1:-$build/gallery.png}")"

cmake --build "$build" --target fabrane-gallery -j3
unset QT_QPA_PLATFORM
runtime="$(mktemp -d)"
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime"
QT_QUICK_BACKEND=software xvfb-run -a -s "-screen 0 1920x1700x24" "$build/bin/fabrane-gallery" "$output"
