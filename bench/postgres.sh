#!/usr/bin/env bash
# The PostgreSQL benchmarks on a throw-away server (Unix socket only, removed
# afterwards): the generated database of 100 000 documents and 100 000 goods
# rows is copied to it with morvalis-tool copy (its time is printed), the
# table-object benchmarks run against the raw client library, and the real
# program is started on it and on the file (offscreen) for their peak
# resident memory once start-up is done.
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

# The real program started (offscreen) in a program folder; sets `peak` to
# its peak resident memory in MB once start-up is over, when the process has used no
# CPU for two seconds.
desk_peak() {
    "$1/Morvalis" &
    pid=$!
    local last=-1 still=0 now
    while ((still < 4)); do
        sleep 0.5
        now=$(awk '{print $14 + $15}' "/proc/$pid/stat")
        if [[ $now == "$last" && $now -gt 0 ]]; then still=$((still + 1)); else still=0; fi
        last=$now
    done
    peak=$(awk '/VmHWM/ {print int($2 / 1024)}' "/proc/$pid/status")
    kill -TERM "$pid"
    wait "$pid" || true
    pid=
}

# A desk on the server (Data.ini names it, the data folder holds no file)
# beside a desk on the file the server's rows came from.
mkdir -p "$folder/desk/Data"
printf '[path]\nbaza=%s\n' "$MORVALIS_BENCH_PG" >"$folder/desk/Data/Data.ini"
cp "$program" "$folder/desk/Morvalis"
cp "$program" "$folder/file/Morvalis"
desk_peak "$folder/desk"
server_peak=$peak
desk_peak "$folder/file"
file_peak=$peak
echo "program started on the server: peak $server_peak MB"
echo "program started on the file:   peak $file_peak MB"
echo "server desk / file desk: $(echo "scale=2; $server_peak / $file_peak" | bc)"
