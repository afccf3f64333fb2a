#!/usr/bin/env bash
# Checks the package as a user meets it: unpacks it into a temporary root
# (dpkg-deb -x), starts the installed Morvalis offscreen with a temporary
# HOME, and finds the per-user data folder made with a database of mode 0600
# and the shipped templates; then runs the installed morvalis-tool and
# zimbrel on it. Nothing outside the temporary folder is touched.
#
#   bash scripts/check-package.sh [build-package/morvalis_VERSION_ARCH.deb]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deb=${1:-$(ls "$root"/build-package/morvalis_*.deb 2>/dev/null | tail -n 1)}
if [ -z "$deb" ] || [ ! -f "$deb" ]; then
    echo "No package: run bash scripts/package.sh first, or name the .deb" >&2
    exit 1
fi

work=$(mktemp -d)
program_pid=
cleanup() {
    if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
        kill -KILL "$program_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*" >&2
    exit 1
}
passed=0
ok() {
    echo "ok: $*"
    passed=$((passed + 1))
}

dpkg-deb -x "$deb" "$work/root"
bin="$work/root/usr/bin"
shipped="$work/root/usr/share/morvalis/templates"
home="$work/home"
mkdir -p "$home" "$work/run"
chmod 700 "$work/run"
data="$home/.local/share/morvalis"

# A clean environment: the user's own settings and data stay out of it.
clean_env=(env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen
    XDG_RUNTIME_DIR="$work/run")
run() { "${clean_env[@]}" "$@"; }

[ -x "$bin/Morvalis" ] && [ -x "$bin/morvalis-tool" ] && [ -x "$bin/zimbrel" ] || fail "programs missing in /usr/bin"
[ ! -e "$bin/Data" ] || fail "the package ships a data folder beside the program"
shipped_count=$(find "$shipped" -name '*.rkt' | wc -l)
[ "$shipped_count" -gt 0 ] || fail "no templates in /usr/share/morvalis/templates"
ok "the package holds the three programs and $shipped_count templates"

# Starts the unpacked Morvalis and waits until it has opened its database
# (the lock file beside it); the limit only keeps a broken program from
# hanging the check.
start_morvalis() {
    # Started as a plain command, so that $! is the program itself.
    "${clean_env[@]}" "$bin/Morvalis" >"$work/morvalis.log" 2>&1 &
    program_pid=$!
    for _ in $(seq 1 600); do
        [ -f "$data/Morvalis.mde.lock" ] && return 0
        kill -0 "$program_pid" 2>/dev/null || fail "Morvalis ended at start: $(cat "$work/morvalis.log")"
        sleep 0.1
    done
    fail "Morvalis did not open a database in $data within 60 s"
}

# SIGTERM ends the program as a closing session does.
stop_morvalis() {
    kill -TERM "$program_pid"
    wait "$program_pid" || fail "Morvalis ended with status $?"
    program_pid=
}

# The first start makes the data folder before the main window shows.
start_morvalis
[ "$(stat -c %a "$data")" = 700 ] || fail "data folder mode $(stat -c %a "$data"), not 700"
[ "$(stat -c %a "$data/Morvalis.mde")" = 600 ] || fail "database mode $(stat -c %a "$data/Morvalis.mde"), not 600"
ok "first start made $data (700) with Morvalis.mde (600)"
for template in "$shipped"/*.rkt; do
    cmp -s "$template" "$data/$(basename "$template")" || fail "template $(basename "$template") not copied"
done
ok "the $shipped_count shipped templates were copied into the data folder"

# Ended by SIGTERM, it saves its colour and lets go of the lock.
stop_morvalis
[ ! -f "$data/Morvalis.mde.lock" ] || fail "the database lock is left behind"
grep -q '^Color=' "$data/Data.ini" || fail "Data.ini in the data folder has no colour"
ok "Morvalis ended on SIGTERM and saved its settings in the data folder"

[ "$(run "$bin/morvalis-tool" data-folder)" = "$data" ] || fail "morvalis-tool data-folder: $(run "$bin/morvalis-tool" data-folder)"
ok "morvalis-tool data-folder names the per-user folder"

run "$bin/morvalis-tool" create-db "$work/second.mde" >/dev/null || fail "morvalis-tool create-db failed"
[ "$(stat -c %a "$work/second.mde")" = 600 ] || fail "create-db made a file of mode $(stat -c %a "$work/second.mde")"
ok "morvalis-tool create-db made a new database (600)"

# zimbrel as the program starts it: in the data folder, on "morvalis.mde ".
before=$(run "$bin/morvalis-tool" sql "$data/Morvalis.mde" "SELECT Count(*) AS N FROM SprColor")
(cd "$data" && run "$bin/zimbrel" "morvalis.mde ") >"$work/zimbrel.log" 2>&1 || fail "zimbrel failed"
[ ! -s "$work/zimbrel.log" ] || fail "zimbrel: $(cat "$work/zimbrel.log")"
after=$(run "$bin/morvalis-tool" sql "$data/Morvalis.mde" "SELECT Count(*) AS N FROM SprColor")
[ "$before" = "$after" ] || fail "the database changed in compaction: $before / $after"
[ -z "$(find "$data" -name 'mdb*.tmp')" ] || fail "zimbrel left a temporary file"
ok "zimbrel compacted the per-user database and it reads back the same"

# A second start finds everything in place and changes no template.
sum=$(cat "$data"/*.rkt | md5sum)
start_morvalis
stop_morvalis
[ "$sum" = "$(cat "$data"/*.rkt | md5sum)" ] || fail "a second start changed the templates"
ok "a second start opened the same folder and left the templates alone"

echo "$passed passed, 0 failed"
