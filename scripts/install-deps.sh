#!/usr/bin/env bash
# Installs the Debian 12 packages Morvalis needs to build, run and test.
# Safe to run again: only missing packages are installed.
set -euo pipefail

packages=(
    cmake ninja-build g++ lld pkg-config clang-format clang-tidy ccache
    qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev
    libsqlcipher-dev libssl-dev libpq-dev postgresql
    libzip-dev libxlsxwriter-dev libcurl4-openssl-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    fonts-liberation poppler-utils xvfb xauth
    qt6-translations-l10n openbox x11-utils
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    if [ "$(id -u)" != 0 ]; then
        echo "These packages are missing; run this script as root to install them." >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
echo "Installed packages:"
for p in "${packages[@]}"; do
    printf '  %-22s %s\n' "$p" "$(dpkg-query -W -f='${Version}' "$p" 2>/dev/null || echo '?')"
done
