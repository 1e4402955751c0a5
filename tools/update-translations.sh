#!/usr/bin/env bash
# Refreshes the German translation source from the translatable texts of the code and the QML views
# (tr(), qsTr(), QT_TR_NOOP, QT_TRANSLATE_NOOP). New texts arrive unfinished; translate them in
# resources/translations/translate_german.ts (by hand or with Qt Linguist). The build compiles the file.
#
# Usage: update-translations.sh [TS_FILE]   (default: the German file; the test suite passes a copy)
# LUPDATE names the lupdate to run (default: the one on PATH).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ts="$(realpath -m "${1:-$root/resources/translations/translate_german.ts}")"
cd "$root"

folders=()
for dir in app shell servicelink profiles assignments ui views updates diagnostics legacy platform; do
    if [ -d "$dir" ]; then
        folders+=("$dir")
    fi
done

# -I . resolves the repository-rooted includes, so each tr() gets its class as context.
"${LUPDATE:-lupdate}" -locations none -I . "${folders[@]}" -ts "$ts"
