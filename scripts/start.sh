#!/usr/bin/env bash
# Builds Morvalis and starts it on the default data folder build/bin/Data
# (created with a fresh encrypted database when it is missing).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
# shellcheck source=scripts/compiler-cache.sh
source "$root/scripts/compiler-cache.sh"
cmake -S "$root" -B "$root/build" -G Ninja "${cache_args[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVALIS_TESTS=OFF >/dev/null
cmake --build "$root/build" -j"$(nproc)"
exec "$root/build/bin/Morvalis" "$@"
