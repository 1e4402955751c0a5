#!/usr/bin/env bash
# Installs the Debian packages listed in tools/debian-packages.txt that are missing. Idempotent;
# runs as root (or through sudo when available).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mapfile -t packages < <(grep -v -E '^\s*(#|$)' "$here/debian-packages.txt")

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi

install() {
    echo "Installing: $*"
    "${as_root[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "$@"
}

if [ ${#missing[@]} -gt 0 ]; then
    install "${missing[@]}"
fi

# Olvanet is built against the headers of the installed node. Other node builds carry them in their
# own package; Debian's nodejs has them in libnode-dev, which would clash with the others.
if [ ! -f /usr/include/node/node.h ] && dpkg-query -W -f='${Version}' nodejs 2>/dev/null | grep -q dfsg; then
    install libnode-dev
fi

