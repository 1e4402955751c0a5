#!/usr/bin/env bash
# Counts the includes between the application's rooms and prints those that run upward and the
# circles they make.
#
# Every `#include "..."` of a C++ source of a room is mapped to the room of the included file: its
# top-level folder, or for a bare name the folder of the including file, else the room that holds
# that file or its template (BuildSettings.h is made from shell/BuildSettings.h.in). Start-up, app/,
# is the composition root, the one room above all others.
#
# Downward order, lowest first (updates, diagnostics and legacy share one step):
#     platform, shell, servicelink, assignments, profiles, updates|diagnostics|legacy, ui, app
# An include is upward when it reaches a later step than the including room's. A circle is a set of
# rooms each of which reaches every other through includes (rooms of one step included).
#
# Usage: tools/room-includes.sh [--check] [source root]   (default: the checkout this script belongs to)
# With --check the script fails when an include runs upward or rooms make a circle; the test suite
# runs it so.
set -euo pipefail

check=false
if [ "${1:-}" = --check ]; then
    check=true
    shift
fi
root=${1:-"$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"}
cd "$root"

steps=(platform shell servicelink assignments profiles "updates diagnostics legacy" ui app)
rooms=()
declare -A rank=()
for index in "${!steps[@]}"; do
    for room in ${steps[$index]}; do
        rooms+=("$room")
        rank[$room]=$index
    done
done

# One record per include: including file, line, included path, from room, to room.
records=$(
    for room in "${rooms[@]}"; do
        [ -d "$room" ] || continue
        find "$room" -type f \( -name '*.cpp' -o -name '*.h' \) | sort
    done | while IFS= read -r file; do
        from=${file%%/*}
        grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' "$file" | while IFS= read -r hit; do
            line=${hit%%:*}
            path=${hit#*\"}
            path=${path%%\"*}
            if [[ $path == */* ]]; then
                to=${path%%/*}
            elif [ -e "$(dirname "$file")/$path" ]; then
                to=${file%%/*}
            else
                to=
                for room in "${rooms[@]}"; do
                    if [ -e "$room/$path" ] || [ -e "$room/$path.in" ]; then
                        to=$room
                        break
                    fi
                done
            fi
            # Includes of Qt, of the system or of folders that are no room are not counted.
            [ -n "$to" ] && [ -n "${rank[$to]:-}" ] || continue
            printf '%s\t%s\t%s\t%s\t%s\n' "$file" "$line" "$path" "$from" "$to"
        done
    done
)

ranks=$(for room in "${rooms[@]}"; do printf '%s=%s ' "$room" "${rank[$room]}"; done)

awk -F'\t' -v ranks="$ranks" -v order="${rooms[*]}" -v check="$([ "$check" = true ] && echo 1 || echo 0)" '
BEGIN {
    n = split(order, room, " ")
    split(ranks, pairs, " ")
    for (i in pairs) { split(pairs[i], kv, "="); step[kv[1]] = kv[2] }
}
$4 != $5 {
    count[$4 SUBSEP $5]++
    reach[$4 SUBSEP $5] = 1
    if (step[$5] > step[$4])
        upward[++ups] = sprintf("  %s:%s: \"%s\" (%s -> %s)", $1, $2, $3, $4, $5)
}
END {
    print "Includes between rooms (from -> to: count):"
    for (i = 1; i <= n; i++)
        for (j = 1; j <= n; j++)
            if ((room[i] SUBSEP room[j]) in count)
                printf "  %-12s -> %-12s %4d\n", room[i], room[j], count[room[i] SUBSEP room[j]]

    printf "\nUpward includes: %d\n", ups
    for (i = 1; i <= ups; i++)
        print upward[i]

    for (k = 1; k <= n; k++)
        for (i = 1; i <= n; i++)
            for (j = 1; j <= n; j++)
                if (((room[i] SUBSEP room[k]) in reach) && ((room[k] SUBSEP room[j]) in reach))
                    reach[room[i] SUBSEP room[j]] = 1
    circles = 0
    for (i = 1; i <= n; i++) {
        if (room[i] in placed)
            continue
        members = room[i]
        for (j = i + 1; j <= n; j++)
            if (((room[i] SUBSEP room[j]) in reach) && ((room[j] SUBSEP room[i]) in reach)) {
                members = members ", " room[j]
                placed[room[j]] = 1
            }
        if (members != room[i])
            circle[++circles] = "  {" members "}"
    }
    printf "\nCircles between rooms: %d\n", circles
    for (i = 1; i <= circles; i++)
        print circle[i]
    if (check && (ups > 0 || circles > 0))
        exit 1
}' <<<"$records"
