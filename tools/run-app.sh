#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application: on the desktop when there is one,
# otherwise on a virtual X display.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FABRANE_BUILD_DIR:-$root/build}"

bash "$root/tools/install-deps.sh"
bash "$root/tools/build.sh"

app="$build/bin/VellacorFabrane"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$app" "$@"
else
    exec xvfb-run -a -s "-screen 0 1600x1000x24" "$app" "$@"
fi
