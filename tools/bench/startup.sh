#!/usr/bin/env bash
# Start-up of the whole application against two bare Qt programs, in pairs in the same run, on a
# virtual X display with Qt Quick's software renderer:
#   - build/bin/bare_widgets_quick_app: a Qt Widgets window with one QQuickWidget holding one text,
#     the application's own kind of window (the yardstick the ratios are given against);
#   - build/bin/bare_quick_app: a bare Qt Quick window with one text.
#   tools/bench/startup.sh [pairs]        (default 7; run as root: it takes a network namespace)
#
# Each pair is a first start (fresh HOME and XDG folders, holding only a registered user, so that the
# application view is shown rather than the onboarding) and a later start (the same folders again)
# of all three programs; the order of the programs changes from pair to pair. The application starts
# the stand-in service itself, which sends the demonstration kit's profiles and layout.
#
# "Full view": the line that the program writes once its full view is first on screen. The
# application writes "FullViewProbe::report first full view drawn" when the current profile tab's
# page has been painted into the window after a render that holds the service's profiles as tabs and
# the kit's modules with their labels; the bare programs write theirs at their first picture. The time
# is from just before exec to the moment the line is read from the program's output; the processor
# time is the program's own (all its threads) up to the line, as it reports it; the memory is its
# resident set (and proportional set, and private memory) when the line is read and 2 s later.
# "Settled": the application's picture once it has stopped changing (the fades that follow the full
# view over): the last paint of a page (its frame stamps, FABRANE_FRAME_STAMPS) before a second
# without any, and the processor time then. The bare programs draw nothing after their first picture.
#
# "Settled, less the fixed times": the settled picture less what the application waits or animates by
# design. The service connection waits 500 ms. The status icon of a profile's application that is not
# connected flashes (a pause of 300 ms, then eight times out and in over 600 ms: 5100 ms), and it starts
# again at each status change while not connected; it paints about 60 times a second until it ends, so
# the settled picture comes 5100 ms after its last start. That flash is taken off the settled time,
# never to before the full view; other paints during it can't be told from the flash's own.
#
# Ratios are taken pair by pair (application / yardstick of the same pair) and their median given;
# the application's time also less the fixed times above. The load average is printed before and
# after.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${FABRANE_BUILD_DIR:-$root/build}"
pairs="${1:-7}"

# A network namespace of its own (the service's fixed ports), then a session bus and a virtual display
# with a system tray, as on a desktop: without a bus each program's first D-Bus call launches one, and
# without a tray the application shows its "no system tray" message box.
if [ -z "${FABRANE_STARTUP_INNER:-}" ]; then
    bus=""
    command -v dbus-run-session > /dev/null && bus="dbus-run-session --"
    exec unshare --net --ipc sh -c 'ip link set lo up &&
        sysctl -q -w net.ipv4.ip_local_reserved_ports=52100-52101,59177-59179 &&
        FABRANE_STARTUP_INNER=1 exec $2 xvfb-run -a -s "-screen 0 1280x900x24" bash "$0" "$1"' "$0" "$pairs" "$bus"
fi

app="$build/bin/VellacorFabrane"
widgets="$build/bin/bare_widgets_quick_app"
quick="$build/bin/bare_quick_app"
for program in "$app" "$widgets" "$quick"; do
    [ -x "$program" ] || { echo "missing $program: build first (tools/build.sh)" >&2; exit 1; }
done
export QT_QUICK_BACKEND=software QT_QPA_PLATFORM=xcb
unset QT_LOGGING_RULES || true
tray_host=""
if [ -x "$build/bin/bench_tray_host" ]; then
    "$build/bin/bench_tray_host" > /dev/null &
    tray_host=$!
else
    echo "no build/bin/bench_tray_host: the application runs without a system tray" >&2
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"; [ -z "$tray_host" ] || kill "$tray_host" 2> /dev/null' EXIT
results="$work/results"
: > "$results"
ticks=$(getconf CLK_TCK)
# The status icon's flash: a pause of 300 ms, then eight times 300 ms out and 300 ms in.
status_flash_ms=5100
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

# A fresh set of folders for a first start: a registered user and nothing else.
fresh_folders() {
    local folder="$1"
    rm -rf "$folder"
    mkdir -p "$folder/home" "$folder/config/Vellacor" "$folder/data" "$folder/cache" "$folder/run"
    chmod 700 "$folder/run"
    printf '[General]\nliqp%%217dafe=true\n' > "$folder/config/Vellacor/Fabrane.conf"
}

# The process's own processor time (user and system, all threads) in ms.
process_cpu_ms() {
    local fields
    read -r -a fields < <(sed 's/.*) //' "/proc/$1/stat")
    echo $(( (fields[11] + fields[12]) * 1000 / ticks ))
}

last_stamp() {
    tail -n 1 "$1" 2>/dev/null || echo 0
}

# Runs one start: run <pair> <kind> <folder> <marker> <program>; appends "<pair> <kind> <ms> <cpu ms>
# <rss kB> <pss kB> <private kB> <rss 2 s later kB> <settled ms> <cpu settled ms> <first connection
# attempt after the client's construction ms, or -1> <settled less the status icon's flash ms>" to the
# results.
run() {
    local pair="$1" kind="$2" folder="$3" marker="$4" program="$5"
    local t0 t1 line="" cpu pid rss pss private rss_later stamps="$folder/frames"
    rm -f "$stamps"
    t0=$EPOCHREALTIME
    coproc RUN { exec env HOME="$folder/home" XDG_CONFIG_HOME="$folder/config" XDG_DATA_HOME="$folder/data" \
        XDG_CACHE_HOME="$folder/cache" XDG_RUNTIME_DIR="$folder/run" FABRANE_FRAME_STAMPS="$stamps" "$program" 2>&1; }
    pid=$RUN_PID
    local client_made="" first_attempt=""
    while IFS= read -r -t 60 line <&"${RUN[0]}"; do
        if [[ $line == *"$marker"* ]]; then
            break
        fi
        # The service client's construction and its first connection attempt (made, or put off
        # because the port is not yet held by the service it started).
        case $line in
            *"Brenix::Brenix init"*) client_made=$EPOCHREALTIME ;;
            *"handleSocketStateChanged: Connecting"* | *"not connecting yet"*)
                [ -n "$first_attempt" ] || first_attempt=$EPOCHREALTIME ;;
        esac
        line=""
    done
    t1=$EPOCHREALTIME
    if [ -z "$line" ]; then
        echo "$kind: no full view within 60 s" >&2
        kill -KILL "$pid" 2>/dev/null || true
        return 1
    fi
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
    read -r pss private < <(awk '/^Pss:/ {p = $2} /^Private_(Clean|Dirty):/ {q += $2} END {print p, q}' \
        "/proc/$pid/smaps_rollup")
    # The rest of the output is read, so that the program never waits on a full pipe.
    local output
    exec {output}<&"${RUN[0]}"
    cat <&"$output" > /dev/null &
    local drain=$!
    exec {output}<&-

    # The settled picture: the last page paint before a second without any (at most 15 s).
    local probe_stamp last now quiet_since waited=0 cpu_settled
    probe_stamp=$(last_stamp "$stamps")
    last=$probe_stamp
    quiet_since=$EPOCHREALTIME
    while :; do
        sleep 0.05
        now=$(last_stamp "$stamps")
        if [ "$now" != "$last" ]; then
            last=$now
            quiet_since=$EPOCHREALTIME
        fi
        waited=$((waited + 1))
        if awk -v a="$quiet_since" -v b="$EPOCHREALTIME" 'BEGIN {exit !(b - a >= 1.0)}' || (( waited >= 300 )); then
            break
        fi
    done
    cpu_settled=$(process_cpu_ms "$pid")
    local settled_extra_ms
    settled_extra_ms=$(awk -v a="$probe_stamp" -v b="$last" 'BEGIN {printf "%.0f", (a > 0 ? (b - a) / 1e6 : 0)}')

    sleep 2
    rss_later=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
    cpu=$(sed -n 's/.*(\([0-9]*\) ms of processor time).*/\1/p' <<< "$line")
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    wait "$drain" 2>/dev/null || true
    local ms settled settled_unflashed
    ms=$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.0f", (b - a) * 1000}')
    settled=$((ms + settled_extra_ms))
    settled_unflashed=$((settled - status_flash_ms))
    [ "$settled_unflashed" -gt "$ms" ] || settled_unflashed=$ms
    # The bare programs' processor time at their picture is the settled one as well.
    [ "$settled_extra_ms" -gt 0 ] || cpu_settled=$cpu
    local attempt_ms=-1
    if [ -n "$client_made" ] && [ -n "$first_attempt" ]; then
        attempt_ms=$(awk -v a="$client_made" -v b="$first_attempt" 'BEGIN {printf "%.0f", (b - a) * 1000}')
    fi
    echo "$pair $kind $ms $cpu $rss $pss $private $rss_later $settled $cpu_settled $attempt_ms $settled_unflashed" >> "$results"
    echo "$kind: $ms ms (settled $settled ms), $cpu ms CPU ($cpu_settled ms settled), RSS $rss kB" \
        "(PSS $pss kB, private $private kB, $rss_later kB 2 s later)" >&2
}

app_marker="FullViewProbe::report first full view drawn"
widgets_marker="bare_widgets_quick_app: first picture drawn"
quick_marker="bare_quick_app: first frame drawn"
start_all() {
    local pair="$1" start="$2" order="$3" who
    for who in $order; do
        case $who in
            app) run "$pair" "app-$start" "$work/app" "$app_marker" "$app" ;;
            widgets) run "$pair" "widgets-$start" "$work/widgets" "$widgets_marker" "$widgets" ;;
            quick) run "$pair" "quick-$start" "$work/quick" "$quick_marker" "$quick" ;;
        esac
    done
}
orders=("app widgets quick" "widgets quick app" "quick app widgets")
for pair in $(seq 1 "$pairs"); do
    fresh_folders "$work/app"
    fresh_folders "$work/widgets"
    fresh_folders "$work/quick"
    order="${orders[$(( (pair - 1) % 3 ))]}"
    start_all "$pair" first "$order"
    start_all "$pair" later "$order"
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# Medians per kind, and the medians of the ratios taken pair by pair.
awk -v pairs="$pairs" -v cpus="$(nproc)" -v before="$load_before" -v after="$load_after" '
function median(list, n,    i, j, t) {
    for (i = 2; i <= n; i++) { t = list[i]; for (j = i - 1; j >= 1 && list[j] > t; j--) list[j + 1] = list[j]; list[j + 1] = t }
    if (n == 0) return 0
    return (n % 2) ? list[(n + 1) / 2] : (list[n / 2] + list[n / 2 + 1]) / 2
}
# Median of column `col` of `kind`, less `offset`.
function med(kind, col, offset,    n, p, v) {
    n = 0
    for (p = 1; p <= pairs; p++) if ((p, kind) in row) v[++n] = c[p, kind, col] - offset
    return median(v, n)
}
# Median over the pairs of (a - offset) / b for column `col`.
function ratio(a, b, col, offset,    n, p, v) {
    n = 0
    for (p = 1; p <= pairs; p++)
        if ((p, a) in row && (p, b) in row && c[p, b, col] > 0) v[++n] = (c[p, a, col] - offset) / c[p, b, col]
    return median(v, n)
}
{ row[$1, $2] = 1; for (i = 3; i <= NF; i++) c[$1, $2, i] = $i }
END {
    printf "\nStart-up, %d pairs; %d CPUs, load average before %s, after %s\n", pairs, cpus, before, after
    printf "Medians; ratios are medians of the pairs'"'"' own ratios (application / bare program of the same pair).\n\n"
    printf "| start | program | to full view ms | settled ms | settled less the flash ms | CPU to full view ms | CPU settled ms | RSS MB | PSS MB | private MB | RSS 2 s later MB |\n"
    printf "|---|---|---|---|---|---|---|---|---|---|---|\n"
    split("first later", starts, " ")
    split("app widgets quick", kinds, " ")
    split("application|bare Widgets + QQuickWidget|bare Qt Quick", names, "|")
    for (s = 1; s <= 2; s++) for (k = 1; k <= 3; k++) {
        kind = kinds[k] "-" starts[s]
        printf "| %s | %s | %.0f | %.0f | %.0f | %.0f | %.0f | %.1f | %.1f | %.1f | %.1f |\n", starts[s], names[k],
            med(kind, 3, 0), med(kind, 9, 0), (k == 1 ? med(kind, 12, 0) : med(kind, 3, 0)), med(kind, 4, 0), med(kind, 10, 0),
            med(kind, 5, 0) / 1024, med(kind, 6, 0) / 1024, med(kind, 7, 0) / 1024, med(kind, 8, 0) / 1024
    }
    printf "\nFirst connection attempt after the service client'"'"'s construction (median, max): first start %.0f ms (%.0f ms), later start %.0f ms (%.0f ms)\n",
        med("app-first", 11, 0), maxof("app-first", 11), med("app-later", 11, 0), maxof("app-later", 11)
    printf "\n| start | yardstick | full view | settled | settled less 500 ms | settled less 500 ms and the flash | CPU to full view | CPU settled | RSS | PSS | private |\n"
    printf "|---|---|---|---|---|---|---|---|---|---|---|\n"
    for (s = 1; s <= 2; s++) for (k = 2; k <= 3; k++) {
        a = "app-" starts[s]; b = kinds[k] "-" starts[s]
        printf "| %s | %s | %.2f× | %.2f× | %.2f× | %.2f× | %.2f× | %.2f× | %.2f× | %.2f× | %.2f× |\n", starts[s], names[k],
            ratio(a, b, 3, 0), ratio(a, b, 9, 0), ratio2(a, b, 9), ratio2(a, b, 12), ratio(a, b, 4, 0), ratio(a, b, 10, 0),
            ratio(a, b, 5, 0), ratio(a, b, 6, 0), ratio(a, b, 7, 0)
    }
}
function maxof(kind, col,    p, m) {
    m = -1
    for (p = 1; p <= pairs; p++) if ((p, kind) in row && c[p, kind, col] > m) m = c[p, kind, col]
    return m
}
# A settled time of the application (column `col`) less the connection'"'"'s fixed 500 ms, against the
# yardstick'"'"'s picture.
function ratio2(a, b, col,    n, p, v) {
    n = 0
    for (p = 1; p <= pairs; p++)
        if ((p, a) in row && (p, b) in row && c[p, b, 3] > 0) v[++n] = (c[p, a, col] - 500) / c[p, b, 3]
    return median(v, n)
}' "$results"
