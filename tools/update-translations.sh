#!/usr/bin/env bash
# Refreshes the German translation source from the translatable texts of the code and the QML views
# (tr(), qsTr(), QT_TR_NOOP, QT_TRANSLATE_NOOP). New texts arrive unfinished; translate them in
# resources/translations/translate_german.ts (by hand or with Qt Linguist). The build compiles the file.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

folders=()
for dir in shell servicelink profiles assignments ui views updates diagnostics legacy platform; do
    if [ -d "$dir" ]; then
        folders+=("$dir")
    fi
done

# -I . resolves the repository-rooted includes, so each tr() gets its class as context.
lupdate -locations none -I . "${folders[@]}" -ts resources/translations/translate_german.ts
