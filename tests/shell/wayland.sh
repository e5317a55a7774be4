#!/usr/bin/env bash
# The real program as a native Wayland client, under weston's headless
# back-end: the splash, the main window, a run and the completion dialog, and
# exit status 0 with the complete database.
#
#   wayland.sh PROGRAM    a server answers on MYSQL_UNIX_PORT
#
# A headless compositor has no input devices, so nothing can be clicked or
# typed: PARCELDB_CREATE_AUTOMATIC_RUN=1 clicks "Létrehoz" and answers the
# completion dialog. Reported as skipped (status 77) when weston cannot start here.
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

# Only Wayland: no X display to fall back on.
env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$socket" PARCELDB_CREATE_AUTOMATIC_RUN=1 \
    timeout $((deadline * 2)) "$program" --socket="$MYSQL_UNIX_PORT" >"$work/program.log" 2>&1 &
program_pid=$!
status=0
wait "$program_pid" || status=$?
program_pid=
[ "$status" -eq 0 ] || fail "exit status $status"

counts=$(sql "USE parceldb; SELECT CONCAT_WS(',', (SELECT COUNT(*) FROM alresz), (SELECT COUNT(*) FROM berlo),
    (SELECT COUNT(*) FROM muvag), (SELECT COUNT(*) FROM tforma), (SELECT COUNT(*) FROM varos),
    (SELECT COUNT(*) FROM tulaj), (SELECT COUNT(*) FROM tabla), (SELECT COUNT(*) FROM haszn),
    (SELECT COUNT(*) FROM kifiz), (SELECT COUNT(*) FROM fekves), (SELECT COUNT(*) FROM munk))")
[ "$counts" = "1,1,1,1,1,1,1,1,1,1,0" ] || fail "row counts $counts"
echo "wayland: passed"
