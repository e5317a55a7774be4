#!/usr/bin/env bash
# The real program as a native Wayland client, under weston's headless
# back-end: first without a server (the start-up check's question, exit status
# 1), then the splash, the main window, a run and the completion dialog, and
# exit status 0 with the complete database.
#
#   wayland.sh PROGRAM    a server answers on MYSQL_UNIX_PORT
#
# A headless compositor has no input devices, so nothing can be clicked or
# typed: PARCELDB_CREATE_AUTOMATIC_RUN=1 clicks "Létrehoz" and answers the
# completion dialog, and without a server it answers the start-up check's
# question. Reported as skipped (status 77) when weston cannot start here.
set -euo pipefail
export LC_ALL=C.UTF-8

program=${1:?usage: wayland.sh PROGRAM}
root=$(cd "$(dirname "$0")/../.." && pwd)
deadline=${E2E_DEADLINE:-30}

command -v weston >/dev/null || "$root/scripts/install-deps"

work=$(mktemp -d)
chmod 700 "$work"
weston_pid=
program_pid=
source "$root/scripts/lib/stop-process.sh"
cleanup() {
    [ -z "$program_pid" ] || stop "$program_pid"
    [ -z "$weston_pid" ] || stop "$weston_pid"
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "wayland: $*" >&2
    [ -s "$work/program.log" ] && sed 's/^/  program: /' "$work/program.log" >&2
    exit 1
}

# The compositor's socket lives in a runtime folder of this test's own.
export XDG_RUNTIME_DIR=$work
socket=parceldb-wayland
weston --backend=headless-backend.so --socket="$socket" --idle-time=0 --no-config >"$work/weston.log" 2>&1 &
weston_pid=$!
end=$((SECONDS + deadline))
until [ -S "$work/$socket" ]; do
    if ! kill -0 "$weston_pid" 2>/dev/null || [ $SECONDS -ge $end ]; then
        echo "wayland: skipped: weston's headless back-end did not start here:" >&2
        tail -n 5 "$work/weston.log" >&2
        exit 77
    fi
    sleep 0.05
done

login=$("$root/scripts/private-server" login)
sql() {
    mariadb --no-defaults --user="$login" --socket="$MYSQL_UNIX_PORT" --batch --raw --skip-column-names -e "$1"
}
sql "SET GLOBAL sql_mode=''; DROP DATABASE IF EXISTS parceldb"

# Runs the program on Wayland only, with no X display to fall back on, and
# sets `status` to its exit status. The automatic run writes what the window
# says to the log: its wait notices, an error, a question it cannot answer.
run_program() {
    env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$socket" PARCELDB_CREATE_AUTOMATIC_RUN=1 \
        "$program" "$@" >"$work/program.log" 2>&1 &
    program_pid=$!
    local end=$((SECONDS + deadline * 2))
    while kill -0 "$program_pid" 2>/dev/null && [ $SECONDS -lt $end ]; do sleep 0.05; done
    if kill -0 "$program_pid" 2>/dev/null; then
        # What the program and the server were doing when the time ran out.
        echo "wayland: the program had not ended after $((deadline * 2))s; its threads:" >&2
        for task in /proc/"$program_pid"/task/*; do
            echo "  $(cat "$task/comm") $(cut -d' ' -f3 "$task/stat") $(cat "$task/wchan" 2>/dev/null)" >&2
        done
        echo "the server's sessions:" >&2
        sql "SELECT id, command, time, state, LEFT(info, 120) FROM information_schema.processlist
             WHERE id <> CONNECTION_ID()" | sed 's/^/  /' >&2 || true
        echo "weston's log:" >&2
        tail -n 20 "$work/weston.log" | sed 's/^/  /' >&2
        fail "no end within $((deadline * 2))s"
    fi
    status=0
    wait "$program_pid" || status=$?
    program_pid=
}

# No server: the start-up check's question and the client's reason reach the
# log, and "Yes" ends the program with status 1.
run_program --socket=/nonexistent/parceldb/mysqld.sock
[ "$status" -eq 1 ] || fail "without a server: exit status $status"
grep -qF "Hiba. A MySQL adatbáziskezelöt nem találja." "$work/program.log" &&
    grep -qF "/nonexistent/parceldb/mysqld.sock" "$work/program.log" ||
    fail "without a server: no question and reason in the log"

run_program --socket="$MYSQL_UNIX_PORT"
[ "$status" -eq 0 ] || fail "exit status $status"

counts=$(sql "USE parceldb; SELECT CONCAT_WS(',', (SELECT COUNT(*) FROM alresz), (SELECT COUNT(*) FROM berlo),
    (SELECT COUNT(*) FROM muvag), (SELECT COUNT(*) FROM tforma), (SELECT COUNT(*) FROM varos),
    (SELECT COUNT(*) FROM tulaj), (SELECT COUNT(*) FROM tabla), (SELECT COUNT(*) FROM haszn),
    (SELECT COUNT(*) FROM kifiz), (SELECT COUNT(*) FROM fekves), (SELECT COUNT(*) FROM munk))")
[ "$counts" = "1,1,1,1,1,1,1,1,1,1,0" ] || fail "row counts $counts"
echo "wayland: passed"
