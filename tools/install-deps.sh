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

# The package lists are fetched once per run, however many installs follow.
lists_updated=0
install() {
    echo "Installing: $*"
    if [ "$lists_updated" -eq 0 ]; then
        "${as_root[@]}" apt-get update -qq
        lists_updated=1
    fi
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

# npm, for the test peers below: NodeSource's nodejs carries it, Debian's nodejs has it apart.
if ! command -v npm >/dev/null 2>&1 && dpkg-query -W -f='${Version}' nodejs 2>/dev/null | grep -q dfsg; then
    install npm
fi

# The servers the tests talk to (tools/test-peers: an S3-style store), exactly as the lock file pins
# them. Installed again only when the lock file changed since the last install.
peers="$here/test-peers"
if [ ! -f "$peers/node_modules/.installed-lock" ] || ! cmp -s "$peers/package-lock.json" "$peers/node_modules/.installed-lock"; then
    echo "Installing the test peers in $peers"
    (cd "$peers" && npm ci --no-audit --no-fund --loglevel=error)
    cp "$peers/package-lock.json" "$peers/node_modules/.installed-lock"
fi
