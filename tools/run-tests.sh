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
run_ctest='ctest --output-on-failure --parallel "$(nproc)" --timeout 300'

# As root the tests get a network namespace of their own: their own loopback, on which the fixed
# ports of the service (59177-59179) and of the control-surface plug-in (52100-52101) are kept out of
# the range the kernel picks outgoing ports from, so no test's connection can take one of them from
# the test that listens on it. Elsewhere they run on the machine's loopback.
if [ "$(id -u)" -eq 0 ] && unshare --net --ipc true 2>/dev/null; then
    exec unshare --net --ipc sh -c "ip link set lo up \
        && sysctl -q -w net.ipv4.ip_local_reserved_ports=52100-52101,59177-59179 \
        && $run_ctest"
fi
eval "$run_ctest"
