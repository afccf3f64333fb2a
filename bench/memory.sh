#!/usr/bin/env bash
# Peak resident memory over a generated database of 100 000 documents and
# 100 000 goods rows:
#   1. the real program started on it (offscreen), once start-up is done;
#   2. the data module and the document register shown and painted over it,
#      opened the way start-up and the main window's command open them.
# Usage: bench/memory.sh [release build folder with bin/Morvalis and the bench]
set -euo pipefail
build=${1:-build-bench}
program=$build/bin/Morvalis
bench=$build/bench/morvalis_bench
[[ -x $program && -x $bench ]] || { echo "build $program and $bench first" >&2; exit 1; }

folder=$(mktemp -d)
pid=
cleanup() {
    [[ -n $pid ]] && kill "$pid" 2>/dev/null || true
    rm -rf "$folder"
}
trap cleanup EXIT

export QT_QPA_PLATFORM=offscreen
"$bench" --make-program-folder="$folder"
cp "$program" "$folder/Morvalis"
printf 'bench-password\n' >"$folder/password"
chmod 600 "$folder/password"
export MORVALIS_PASSWORD_FILE=$folder/password

# Start-up is over when the process has used no CPU for two seconds.
"$folder/Morvalis" &
pid=$!
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
last=-1 still=0
while ((still < 4)); do
    sleep 0.5
    now=$(cpu)
    if [[ $now == "$last" && $now -gt 0 ]]; then still=$((still + 1)); else still=0; fi
    last=$now
done
echo "program started: peak $(awk '/VmHWM/ {print int($2 / 1024)}' "/proc/$pid/status") MB"
kill -TERM "$pid"
wait "$pid" || true
pid=

"$bench" --register-peak
