#!/usr/bin/env bash
# Every window of the program on small and large screens at every scale: the
# real program under a virtual X server of that size with openbox drawing the
# frames, once per screen size and QT_SCALE_FACTOR. Each window's frame (the
# title bar and borders openbox puts around it) must lie inside the screen's
# work area. Prints one line per window:
#   WINDOW  SCREEN  SCALE  X,Y WIDTHxHEIGHT (the frame)  inside|OUTSIDE
#
#   placement.sh PROGRAM
# A server answers on MYSQL_UNIX_PORT; the starts without one name a socket
# where nobody listens.
set -euo pipefail
# xdotool matches window titles such as "Létrehoz" only in a UTF-8 locale.
export LC_ALL=C.UTF-8

program=${1:?usage: placement.sh PROGRAM}
root=$(cd "$(dirname "$0")/../.." && pwd)
deadline=${E2E_DEADLINE:-30}
screens=(1024x600 1280x1024)
scales=(1 1.5 2)

for tool in Xvfb xdotool xprop xwininfo openbox; do
    command -v "$tool" >/dev/null || "$root/scripts/install-deps"
done

work=$(mktemp -d)
virtual_display_pid=
wm_pid=
program_pid=
source "$root/scripts/lib/stop-process.sh"
source "$root/scripts/lib/virtual-display.sh"
stop_display() {
    [ -z "$program_pid" ] || stop "$program_pid"
    [ -z "$wm_pid" ] || stop "$wm_pid"
    [ -z "$virtual_display_pid" ] || stop "$virtual_display_pid"
    program_pid= wm_pid= virtual_display_pid=
}
cleanup() {
    stop_display
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "placement: $*" >&2
    [ -s "$work/program.log" ] && sed 's/^/  program: /' "$work/program.log" >&2
    exit 1
}

wait_until() {
    local what=$1 end=$((SECONDS + deadline))
    shift
    until "$@"; do
        [ $SECONDS -lt $end ] || fail "$what did not happen within ${deadline}s"
        sleep 0.02
    done
}

# The id of the visible window whose whole caption is $1 (a regular expression).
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

has_frame() { xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q =; }

# The frame of window $1 as "X Y WIDTH HEIGHT".
frame_of() {
    local info x y w h left right top bottom
    info=$(xwininfo -id "$1")
    x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    w=$(sed -n 's/^  Width: *//p' <<<"$info")
    h=$(sed -n 's/^  Height: *//p' <<<"$info")
    read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
}

outside=0 checked=0
# Records the frame of window $1 (called $2) and whether it lies inside the
# work area. The window may still be moved once after it is framed, later
# on a busy machine: a frame outside is looked at again for a few seconds.
check_frame() {
    local id=$1 name=$2 x y w h verdict end=$((SECONDS + 5))
    wait_until "the frame of $name" has_frame "$id"
    sleep 0.1  # the window manager has placed it once it has framed it; a moment for the last move
    while :; do
        read -r x y w h < <(frame_of "$id")
        verdict=inside
        if [ "$x" -lt "$area_x" ] || [ "$y" -lt "$area_y" ] ||
            [ $((x + w)) -gt $((area_x + area_w)) ] || [ $((y + h)) -gt $((area_y + area_h)) ]; then
            verdict=OUTSIDE
        fi
        [ "$verdict" = OUTSIDE ] && [ $SECONDS -lt $end ] || break
        sleep 0.05
    done
    checked=$((checked + 1))
    [ "$verdict" = inside ] || outside=$((outside + 1))
    printf '%-16s %-10s %-4s %5s,%-5s %5sx%-5s %s\n' "$name" "$screen" "$scale" "$x" "$y" "$w" "$h" "$verdict"
}

# Answers the window with a key, as typed on the keyboard.
press_in() {
    xdotool windowfocus --sync "$1"
    xdotool key "$2"
}

start_program() {
    QT_SCALE_FACTOR=$scale timeout $((deadline * 2)) "$program" "$@" >"$work/program.log" 2>&1 &
    program_pid=$!
}

expect_status() {
    local status=0
    wait "$program_pid" || status=$?
    program_pid=
    [ "$status" -eq "$1" ] || fail "exit status $status, not $1 ($screen at $scale)"
}

login=$("$root/scripts/private-server" login)
mariadb --no-defaults --user="$login" --socket="$MYSQL_UNIX_PORT" -e "DROP DATABASE IF EXISTS parceldb"
no_server=/nonexistent/parceldb/mysqld.sock

for screen in "${screens[@]}"; do
    start_virtual_display "$work/xvfb.log" "$deadline" "${screen}x24" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    openbox --config-file /etc/xdg/openbox/rc.xml >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    wait_until "window manager start" sh -c 'xprop -root _NET_WORKAREA | grep -q ='
    # The first desktop's; openbox gives every desktop the same.
    read -r area_x area_y area_w area_h _ < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g')

    for scale in "${scales[@]}"; do
        # No server, and a password to ask for: the password dialog, the
        # splash and "Confirm", whose close box lets the program go on; then
        # a run that cannot connect, and its error report.
        start_program --no-defaults --socket="$no_server" -p
        password=$(visible_window 'parceldb-create') || fail "no password dialog"
        check_frame "$password" "password dialog"
        press_in "$password" Return
        splash=$(visible_window 'Betöltés\.\.\.') || fail "no splash"
        check_frame "$splash" "splash"
        confirm=$(visible_window 'Confirm') || fail "no Confirm"
        check_frame "$confirm" "Confirm"
        press_in "$confirm" alt+F4
        main=$(visible_window 'Létrehoz') || fail "no main window after Confirm"
        press_in "$main" Return
        report=$(visible_window 'parceldb-create') || fail "no error report"
        check_frame "$report" "error report"
        press_in "$report" Return
        press_in "$main" alt+F4
        expect_status 0

        # A server: the main window, a run started with Enter on
        # "Létrehoz", and the completion message.
        start_program --no-defaults --socket="$MYSQL_UNIX_PORT"
        main=$(visible_window 'Létrehoz') || fail "no main window"
        check_frame "$main" "main window"
        press_in "$main" Return
        done_box=$(visible_window 'parceldb-create') || fail "no completion message"
        check_frame "$done_box" "completion box"
        press_in "$done_box" Return
        expect_status 0

        # A bad option: its message box.
        start_program --no-defaults --no-such-option
        usage=$(visible_window 'parceldb-create') || fail "no message box for the bad option"
        check_frame "$usage" "usage error box"
        press_in "$usage" Return
        expect_status 2
    done
    stop_display
done

windows_per_start=7
[ "$checked" -eq $((${#screens[@]} * ${#scales[@]} * windows_per_start)) ] || fail "only $checked windows were looked at"
[ "$outside" -eq 0 ] || fail "$outside window(s) reach outside the screen"
echo "placement: every window inside the screen"
