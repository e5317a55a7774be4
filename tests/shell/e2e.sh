#!/usr/bin/env bash
# The real program under a virtual X server of its own, driven with xdotool
# as a person would drive it.
#
#   e2e.sh server PROGRAM     a server answers on MYSQL_UNIX_PORT: the splash,
#                             the main window, a click on "Létrehoz", the
#                             completion dialog, Enter; exit status 0 and the
#                             complete database
#   e2e.sh no-server PROGRAM  nobody listens on MYSQL_UNIX_PORT, under a window
#                             manager: the splash and "Confirm", each with its
#                             frame in the middle of the screen, Enter; exit
#                             status 1 and the main window never made
#   e2e.sh close-during-run PROGRAM
#                             a server answers, under a window manager: another
#                             session holds the run's turn, "Létrehoz" is
#                             clicked, and the window is closed (Alt+F4) while
#                             the run waits; once the other session ends, the
#                             program ends with status 0 and has sent nothing
#                             of the run
#
# Every wait is for a window or the program, with a deadline.
set -euo pipefail
# xdotool matches window titles such as "Létrehoz" only in a UTF-8 locale.
export LC_ALL=C.UTF-8

mode=${1:?usage: e2e.sh server|no-server|close-during-run PROGRAM}
program=${2:?usage: e2e.sh server|no-server|close-during-run PROGRAM}
root=$(cd "$(dirname "$0")/../.." && pwd)
deadline=${E2E_DEADLINE:-30}

for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || "$root/scripts/install-deps"
done

work=$(mktemp -d)
virtual_display_pid=
wm_pid=
holder_pid=
program_pid=
source "$root/scripts/lib/stop-process.sh"
cleanup() {
    [ -z "$program_pid" ] || stop "$program_pid"
    [ -z "$holder_pid" ] || stop "$holder_pid"
    [ -z "$wm_pid" ] || stop "$wm_pid"
    [ -z "$virtual_display_pid" ] || stop "$virtual_display_pid"
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "e2e ($mode): $*" >&2
    [ -s "$work/program.log" ] && sed 's/^/  program: /' "$work/program.log" >&2
    exit 1
}

source "$(dirname "$0")/../../scripts/lib/virtual-display.sh"
start_virtual_display "$work/xvfb.log" "$deadline" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

# Waits until a command succeeds, or fails the test at the deadline.
wait_until() {
    local what=$1 end=$((SECONDS + deadline))
    shift
    until "$@"; do
        [ $SECONDS -lt $end ] || fail "$what did not happen within ${deadline}s"
        sleep 0.05
    done
}

if [ "$mode" != server ]; then
    command -v openbox >/dev/null || "$root/scripts/install-deps"
    openbox >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    wait_until "window manager start" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
fi

# The id of the visible window whose whole caption is $1 (a regular expression),
# once there is one. A search can fail when a window vanishes while it runs
# (the splash freeing itself), so it is simply repeated.
visible_window() {
    local end=$((SECONDS + deadline)) id
    while :; do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1) || true
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        [ $SECONDS -lt $end ] || return 1
        kill -0 "$program_pid" 2>/dev/null || fail "the program ended while waiting for \"$1\""
        sleep 0.02
    done
}
is_visible() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
exists() { xdotool search --name "^$1\$" >/dev/null 2>&1; }

# Fails unless the window's frame (the window manager's extents around the
# client area) has its centre within a few pixels of the screen's.
expect_centred() {
    local id=$1 x y w h left right top bottom screen_w screen_h
    eval "$(xwininfo -id "$id" | sed -n 's/.*Absolute upper-left X: *\(.*\)/x=\1/p; s/.*Absolute upper-left Y: *\(.*\)/y=\1/p; s/^  Width: *\(.*\)/w=\1/p; s/^  Height: *\(.*\)/h=\1/p')"
    read -r left right top bottom < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    screen_w=$(xwininfo -root | sed -n 's/^  Width: *//p')
    screen_h=$(xwininfo -root | sed -n 's/^  Height: *//p')
    local dx=$(( 2 * (x - left) + w + left + right - screen_w )) dy=$(( 2 * (y - top) + h + top + bottom - screen_h ))
    # dx and dy are twice the offsets; a few pixels either way pass.
    [ "${dx#-}" -le 10 ] && [ "${dy#-}" -le 10 ] || fail "$2 is off the middle of the screen by $((dx / 2)),$((dy / 2)) pixels"
}

# Answers the dialog with the given key, as typed on the keyboard.
press_in() {
    xdotool windowfocus --sync "$1"
    xdotool key "$2"
}

# As the login the private server was installed for, through its socket.
login=$("$root/scripts/private-server" login)
sql() {
    mariadb --no-defaults --user="$login" --socket="$MYSQL_UNIX_PORT" --batch --raw --skip-column-names -e "$1"
}

if [ "$mode" != no-server ]; then
    sql "SET GLOBAL sql_mode=''; DROP DATABASE IF EXISTS parceldb"
fi

# No option files: the machine's would name its own server's socket.
timeout $((deadline * 2)) "$program" --no-defaults >"$work/program.log" 2>&1 &
program_pid=$!

splash=$(visible_window 'Betöltés\.\.\.') || true
[ -n "$splash" ] || fail "no splash"
if [ "$mode" = no-server ]; then
    wait_until "the splash's frame" sh -c "xprop -id $splash _NET_FRAME_EXTENTS | grep -q ="
    expect_centred "$splash" "the splash"
fi
if exists 'Létrehoz' && is_visible 'Létrehoz'; then fail "main window visible beside the splash"; fi

case "$mode" in
server)
    main=$(visible_window 'Létrehoz') || true
    [ -n "$main" ] || fail "no main window"
    if is_visible 'Betöltés\.\.\.'; then fail "splash still visible beside the main window"; fi
    if exists 'Confirm'; then fail "a Confirm dialog although the server answers"; fi
    # "Létrehoz" is 75 x 25 at 72,72 in the window.
    xdotool mousemove --window "$main" 109 84 click 1
    done_dialog=$(visible_window 'parceldb-create') || true
    [ -n "$done_dialog" ] || fail "no completion dialog captioned parceldb-create"
    press_in "$done_dialog" Return
    ;;
close-during-run)
    main=$(visible_window 'Létrehoz') || true
    [ -n "$main" ] || fail "no main window"
    # Another run's session: it holds the turn until its input ends.
    coproc HOLDER { mariadb --no-defaults --user="$login" --socket="$MYSQL_UNIX_PORT" --batch --unbuffered \
        --skip-column-names; }
    holder_pid=$HOLDER_PID
    echo "SELECT GET_LOCK('parceldb-create', 0);" >&"${HOLDER[1]}"
    read -r -t "$deadline" taken <&"${HOLDER[0]}" || true
    [ "$taken" = 1 ] || fail "the other session did not get the turn"
    xdotool mousemove --window "$main" 109 84 click 1
    run_waits() {
        [ "$(sql "SELECT COUNT(*) FROM information_schema.processlist WHERE state = 'User lock'")" = 1 ]
    }
    wait_until "the run waiting for its turn" run_waits
    xdotool windowfocus --sync "$main" key alt+F4
    wait_until "the window closing" sh -c "! xdotool search --onlyvisible --name '^Létrehoz\$' >/dev/null 2>&1"
    exec {HOLDER[1]}>&-
    wait "$holder_pid" || true
    holder_pid=
    ;;
no-server)
    confirm=$(visible_window 'Confirm') || true
    [ -n "$confirm" ] || fail "no Confirm dialog"
    if exists 'Létrehoz'; then fail "the main window was made although the check failed"; fi
    wait_until "the frame of Confirm" sh -c "xprop -id $confirm _NET_FRAME_EXTENTS | grep -q ="
    expect_centred "$confirm" "Confirm"
    press_in "$confirm" Return
    ;;
*)
    fail "unknown mode"
    ;;
esac

status=0
wait "$program_pid" || status=$?
program_pid=
expected_status=0
# "Yes" in Confirm ends the program without having done anything.
[ "$mode" = no-server ] && expected_status=1
[ "$status" -eq "$expected_status" ] || fail "exit status $status"

if [ "$mode" = close-during-run ]; then
    [ -z "$(sql "SHOW DATABASES LIKE 'parceldb'")" ] || fail "the closed window's run went on"
fi

if [ "$mode" = server ]; then
    definitions=$(for table in alresz berlo muvag tforma varos tulaj tabla haszn kifiz fekves munk; do
        sql "SHOW CREATE TABLE parceldb.\`$table\`"
    done)
    expected=$(cat "$root/tests/engine/fixtures/show_create_tables.txt")
    [ "$definitions" = "$expected" ] || fail "the tables differ from their definitions"
    counts=$(sql "USE parceldb; SELECT CONCAT_WS(',', (SELECT COUNT(*) FROM alresz), (SELECT COUNT(*) FROM berlo),
        (SELECT COUNT(*) FROM muvag), (SELECT COUNT(*) FROM tforma), (SELECT COUNT(*) FROM varos),
        (SELECT COUNT(*) FROM tulaj), (SELECT COUNT(*) FROM tabla), (SELECT COUNT(*) FROM haszn),
        (SELECT COUNT(*) FROM kifiz), (SELECT COUNT(*) FROM fekves), (SELECT COUNT(*) FROM munk))")
    [ "$counts" = "1,1,1,1,1,1,1,1,1,1,0" ] || fail "row counts $counts"
fi
echo "e2e ($mode): passed"
