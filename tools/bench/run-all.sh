#!/usr/bin/env bash
# Runs every benchmark of tools/bench/ one after the other, each with its default sizes, and prints
# their figures (docs/performance.md says what each one measures), with the machine's load before and
# after. Build first (tools/build.sh); run as root: the benchmarks take a network namespace of their
# own for the service's fixed ports.
#   tools/bench/run-all.sh
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${FABRANE_BUILD_DIR:-$root/build}"
bin="$build/bin"
status=0
echo "$(nproc) CPUs; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

# One benchmark program in a network namespace of its own, headless.
in_namespace() {
    QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software unshare --net --ipc sh -c 'ip link set lo up &&
        sysctl -q -w net.ipv4.ip_local_reserved_ports=52100-52101,59177-59179 && exec "$@"' sh "$@"
}

for benchmark in tessaron-bench bench_animation bench_datagram bench_serviceupdates bench_servicebursts \
    bench_analytics bench_profileviews bench_runningapp bench_disksyncs bench_tabpages bench_outsideicons; do
    echo "== $benchmark"
    # The figures only: the application's own log lines (which begin with their time) are left out.
    in_namespace "$bin/$benchmark" 2>&1 | grep -Ev '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}Z '
    if [ "${PIPESTATUS[0]}" -ne 0 ]; then
        echo "$benchmark failed" >&2
        status=1
    fi
done

# Actuation once more on an X display, with Qt Quick's software renderer and with its OpenGL one
# (Mesa's llvmpipe where there is no graphics processor).
echo "== bench_runningapp --platform xcb actuation"
in_namespace xvfb-run -a -s "-screen 0 1600x1000x24" "$bin/bench_runningapp" --platform xcb actuation 2>&1 \
    | grep -Ev '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}Z '
[ "${PIPESTATUS[0]}" -eq 0 ] || { echo "bench_runningapp on xcb failed" >&2; status=1; }

echo "== startup.sh"
bash "$root/tools/bench/startup.sh" || status=1
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit "$status"
