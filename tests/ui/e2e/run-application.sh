#!/usr/bin/env bash
# The application end to end, as `tools/run-app.sh` starts it, on a virtual X display: it starts the
# stand-in service, which sends the demonstration kit's profiles and layout, then actuations and a
# preview request; a picture of the screen is taken, and a termination signal quits the application,
# which must end cleanly and stop the service.
#   run-application.sh <bin folder> <picture file>
set -euo pipefail

bin="$(cd "$1" && pwd)"
picture="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [ -z "${FABRANE_E2E_ON_DISPLAY:-}" ]; then
    # Everything the run writes stays in a folder of its own: settings, log, run guards.
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/config/Vellacor" "$work/data" "$work/run" "$work/home"
    chmod 700 "$work/run"
    # A registered user, so that the application view is shown rather than the onboarding.
    printf '[General]\nliqp%%217dafe=true\n' > "$work/config/Vellacor/Fabrane.conf"
    env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" XDG_CONFIG_HOME="$work/config" \
        XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run" FABRANE_E2E_ON_DISPLAY=1 \
        FABRANE_SERVICE_SIM_SCRIPT="$here/session.jsonl" QT_QPA_PLATFORM=xcb \
        xvfb-run -a -s "-screen 0 1280x900x24" "$0" "$bin" "$picture"
    exit $?
fi

log_folder="$XDG_DATA_HOME/Vellacor/Fabrane/log"
"$bin/VellacorFabrane" &
app=$!

# Waits up to $2 seconds for a log line matching $1.
wait_for_log() {
    for _ in $(seq 1 $(( $2 * 10 ))); do
        if grep -qs -- "$1" "$log_folder"/*.log; then
            return 0
        fi
        sleep 0.1
    done
    echo "not logged within $2 s: $1" >&2
    return 1
}

status=0
wait_for_log "QuorvelWindow::addApplicationView : end" 30 || status=1
wait_for_log "TabController::sync" 30 || status=1
# The start-up benchmark's mark: tabs, the drawn kit and its labels are on screen.
wait_for_log "FullViewProbe::report first full view drawn" 30 || status=1
# The preview request is the script's last step, after the actuations.
wait_for_log "PreviewLayoutDialog::show" 30 || status=1
sleep 1
mkdir -p "$(dirname "$picture")"
import -window root "$picture" || status=1

kill -TERM "$app"
if ! wait "$app"; then
    echo "the application did not end cleanly" >&2
    status=1
fi
wait_for_log "QuorvelWindow::cleanup : Finished cleanup operations" 5 || status=1
# The session writes no QML warning (a binding loop, a type error, ...): each names its document,
# line and column.
if grep -hE '\.qml:[0-9]+:[0-9]+: ' "$log_folder"/*.log >&2; then
    echo "the session logged QML warnings" >&2
    status=1
fi
if [ "$status" -ne 0 ]; then
    cat "$log_folder"/*.log >&2 || true
fi
exit "$status"
