#!/usr/bin/env bash
# Builds and runs every benchmark of tools/bench/ one after the other, in a network namespace of their
# own (the service's and the plug-in's ports are fixed), and prints their figures. Needs root for the
# namespace (as tools/run-tests.sh); docs/performance.md holds the figures with the machine they ran on.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${FABRANE_BUILD_DIR:-$root/build}"

bash "$root/tools/build.sh"

benchmarks=(
    "tessaron-bench"
    "bench_datagram"
    "bench_animation"
    "bench_serviceupdates"
    "bench_analytics"
    "bench_servicebursts"
    "bench_runningapp"
)
for benchmark in "${benchmarks[@]}"; do
    echo "== $benchmark"
    # Log lines go to standard output, figures to standard error, in some of them: both are shown.
    unshare --net --ipc sh -c "ip link set lo up && QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software \
        '$build/bin/$benchmark'" 2>&1 | grep -v -E '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]+Z (Info|Debug|Warning|Critical):' \
        || echo "($benchmark ended with an error)"
done
