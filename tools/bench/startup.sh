#!/usr/bin/env bash
# Start-up of the whole application against a bare Qt Quick application (build/bin/bare_quick_app:
# one window, one text), in alternating pairs in the same run, on a virtual X display with Qt Quick's
# software renderer:
#   tools/bench/startup.sh [pairs]        (default 9; run as root: it takes a network namespace)
#
# Each pair is a first start (fresh HOME and XDG folders, holding only a registered user, so that the
# application view is shown rather than the onboarding) and a later start (the same folders again),
# of both programs; the order of the two programs changes from pair to pair. The application starts
# the stand-in service itself, which sends the demonstration kit's profiles and layout.
#
# "Full view": the line that the program writes once its full view is first on screen. The
# application writes "FullViewProbe::report first full view drawn" when the current profile tab's
# page has been painted into the window after a render that holds the service's profiles as tabs and
# the kit's modules with their labels; the bare application writes its line at its first frame
# swapped. The time is from just before exec to the moment the line is read from the program's
# output; the processor time is the program's own (all its threads) up to the line, as it reports
# it; the memory is its resident set (and proportional set) when the line is read and 2 s later.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${FABRANE_BUILD_DIR:-$root/build}"
pairs="${1:-9}"

# A network namespace of its own (the service's fixed ports), then a virtual display.
if [ -z "${FABRANE_STARTUP_INNER:-}" ]; then
    exec unshare --net --ipc sh -c 'ip link set lo up &&
        sysctl -q -w net.ipv4.ip_local_reserved_ports=52100-52101,59177-59179 &&
        FABRANE_STARTUP_INNER=1 exec xvfb-run -a -s "-screen 0 1280x900x24" bash "$0" "$1"' "$0" "$pairs"
fi

app="$build/bin/VellacorFabrane"
bare="$build/bin/bare_quick_app"
for program in "$app" "$bare"; do
    [ -x "$program" ] || { echo "missing $program: build first (tools/build.sh)" >&2; exit 1; }
done
export QT_QUICK_BACKEND=software QT_QPA_PLATFORM=xcb
unset QT_LOGGING_RULES || true

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
results="$work/results"
: > "$results"

# A fresh set of folders for a first start: a registered user and nothing else.
fresh_folders() {
    local folder="$1"
    rm -rf "$folder"
    mkdir -p "$folder/home" "$folder/config/Vellacor" "$folder/data" "$folder/cache" "$folder/run"
    chmod 700 "$folder/run"
    printf '[General]\nliqp%%217dafe=true\n' > "$folder/config/Vellacor/Fabrane.conf"
}

# Runs one start: run <kind> <folder> <marker> <program>; appends "<kind> <ms> <cpu ms> <rss kB>
# <pss kB> <rss 2 s later kB>" to the results.
run() {
    local kind="$1" folder="$2" marker="$3" program="$4"
    local t0 t1 line="" cpu pid rss pss rss_later
    t0=$EPOCHREALTIME
    coproc RUN { exec env HOME="$folder/home" XDG_CONFIG_HOME="$folder/config" XDG_DATA_HOME="$folder/data" \
        XDG_CACHE_HOME="$folder/cache" XDG_RUNTIME_DIR="$folder/run" "$program" 2>&1; }
    pid=$RUN_PID
    while IFS= read -r -t 60 line <&"${RUN[0]}"; do
        if [[ $line == *"$marker"* ]]; then
            break
        fi
        line=""
    done
    t1=$EPOCHREALTIME
    if [ -z "$line" ]; then
        echo "$kind: no full view within 60 s" >&2
        kill -KILL "$pid" 2>/dev/null || true
        return 1
    fi
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
    pss=$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup")
    # The rest of the output is read, so that the program never waits on a full pipe.
    local output
    exec {output}<&"${RUN[0]}"
    cat <&"$output" > /dev/null &
    local drain=$!
    exec {output}<&-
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
    local ms
    ms=$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.0f", (b - a) * 1000}')
    echo "$kind $ms $cpu $rss $pss $rss_later" >> "$results"
    echo "$kind: $ms ms, $cpu ms CPU, RSS $rss kB (PSS $pss kB, $rss_later kB 2 s later)" >&2
}

app_marker="FullViewProbe::report first full view drawn"
bare_marker="bare_quick_app: first frame drawn"
for pair in $(seq 1 "$pairs"); do
    fresh_folders "$work/app"
    fresh_folders "$work/bare"
    if (( pair % 2 )); then
        run app-first "$work/app" "$app_marker" "$app"
        run bare-first "$work/bare" "$bare_marker" "$bare"
        run app-later "$work/app" "$app_marker" "$app"
        run bare-later "$work/bare" "$bare_marker" "$bare"
    else
        run bare-first "$work/bare" "$bare_marker" "$bare"
        run app-first "$work/app" "$app_marker" "$app"
        run bare-later "$work/bare" "$bare_marker" "$bare"
        run app-later "$work/app" "$app_marker" "$app"
    fi
done

# Medians per kind and the ratios of the application to the bare application.
awk -v pairs="$pairs" '
function median(kind, column,    n, i, j, t, v) {
    n = 0
    for (i = 1; i <= rows; i++) if (k[i] == kind) v[++n] = c[i, column]
    for (i = 2; i <= n; i++) { t = v[i]; for (j = i - 1; j >= 1 && v[j] > t; j--) v[j + 1] = v[j]; v[j + 1] = t }
    if (n == 0) return 0
    return (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
}
{ rows++; k[rows] = $1; for (i = 2; i <= NF; i++) c[rows, i] = $i }
END {
    printf "\nStart-up, medians of %d pairs (application / bare application = ratio)\n", pairs
    printf "| start | to full view ms | CPU ms | RSS at full view MB | PSS MB | RSS 2 s later MB |\n"
    printf "|---|---|---|---|---|---|\n"
    split("first later", starts, " ")
    for (s = 1; s <= 2; s++) {
        a = "app-" starts[s]; b = "bare-" starts[s]
        printf "| %s |", starts[s]
        for (col = 2; col <= 6; col++) {
            x = median(a, col); y = median(b, col)
            if (col >= 4) { x /= 1024; y /= 1024; printf " %.1f / %.1f = %.2f× |", x, y, (y > 0 ? x / y : 0) }
            else printf " %.0f / %.0f = %.2f× |", x, y, (y > 0 ? x / y : 0)
        }
        printf "\n"
    }
}' "$results"
