#!/usr/bin/env bash
# The PostgreSQL benchmarks on a throw-away server (Unix socket only, removed
# afterwards): the generated database of 100 000 documents and 100 000 goods
# rows is copied to it with morvalis-tool copy (its time is printed), the
# table-object benchmarks run against the raw client library, and the real
# program is started on it (offscreen) for its peak resident memory once
# start-up is done.
# Usage: bench/postgres.sh [release build folder with bin/ and bench/]
set -euo pipefail
build=${1:-build-bench}
root=$(cd "$(dirname "$0")/.." && pwd)
bench=$build/bench/morvalis_bench
program=$build/bin/Morvalis
tool=$build/bin/morvalis-tool
[[ -x $bench && -x $program && -x $tool ]] || { echo "build $bench, $program and $tool first" >&2; exit 1; }

folder=$(mktemp -d)
# Beside, not inside, the private folder: the server may run as another user.
server=/tmp/morvalis-bench-pg-$$
port=$((56000 + $$ % 1000))
pid=
cleanup() {
    [[ -n $pid ]] && kill "$pid" 2>/dev/null || true
    bash "$root/tests/support/pg-test-server.sh" stop "$server" "$port" >/dev/null 2>&1 || true
    rm -rf "$folder"
}
trap cleanup EXIT

bash "$root/tests/support/pg-test-server.sh" start "$server" "$port" >/dev/null
export MORVALIS_BENCH_PG="postgresql:///postgres?host=$server&port=$port&user=postgres"
export QT_QPA_PLATFORM=offscreen
printf 'bench-password\n' >"$folder/password"
chmod 600 "$folder/password"
export MORVALIS_PASSWORD_FILE=$folder/password

# The file the other benchmarks read, copied to the server by the tool.
"$bench" --make-program-folder="$folder/file"
start=$(date +%s.%N)
"$tool" copy "$folder/file/Data/Morvalis.mde" "$MORVALIS_BENCH_PG"
echo "morvalis-tool copy: $(echo "$(date +%s.%N) - $start" | bc) s"

"$bench" --benchmark_filter='_Pg$'

# A desk on the server: Data.ini names it, the data folder holds no file.
mkdir -p "$folder/desk/Data"
printf '[path]\nbaza=%s\n' "$MORVALIS_BENCH_PG" >"$folder/desk/Data/Data.ini"
cp "$program" "$folder/desk/Morvalis"
"$folder/desk/Morvalis" &
pid=$!
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
last=-1 still=0
while ((still < 4)); do
    sleep 0.5
    now=$(cpu)
    if [[ $now == "$last" && $now -gt 0 ]]; then still=$((still + 1)); else still=0; fi
    last=$now
done
echo "program started on the server: peak $(awk '/VmHWM/ {print int($2 / 1024)}' "/proc/$pid/status") MB"
kill -TERM "$pid"
wait "$pid" || true
pid=
