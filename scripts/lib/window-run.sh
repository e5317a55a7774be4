# shellcheck shell=bash
# Sourced by scripts/package/window-reference and packaging/tests/stock-window.
# Drives the installed program's window as a person would, under the virtual
# display that DISPLAY names.
#
# window_run NAME COMMAND...
#   Starts COMMAND in the background, waits for the main window "Létrehoz",
#   clicks its button, waits for the dialog captioned "parceldb-create",
#   presses Enter and expects the program to end with status 0. The program's
#   output and any screenshot go to $work_dir/NAME*. On any failure it calls
#   fail (scripts/lib/package-check.sh's), which ends the script.
#
# Uses from scripts/lib/package-check.sh: work_dir, say, fail, poll, window_deadline,
# run_deadline, exit_deadline; sets program_pid while the program runs, so
# that the script's clean-up can end it.
# shellcheck disable=SC2154  # those variables are package-check.sh's

# Centre of the button "Létrehoz" (client 72,72, size 75 x 25) in the main window.
readonly window_run_button_x=$((72 + 75 / 2))
readonly window_run_button_y=$((72 + 25 / 2))

window_run_screenshot() { timeout 10 import -window "${2:-root}" "$work_dir/$1.png" >/dev/null 2>&1 || true; }
window_run_visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
# /proc rather than kill -0: the program may run as root through sudo.
window_run_program_running() { [ -n "$program_pid" ] && [ -d "/proc/$program_pid" ]; }

# Conditions for poll: each is met by its window or by the program's end.
window_run_main_window=
window_run_dialog=
window_run_find_main_window() {
    window_run_main_window=$(window_run_visible '^Létrehoz$')
    [ -n "$window_run_main_window" ] && return 0
    [ -n "$(window_run_visible '^Confirm$')" ] && return 0
    ! window_run_program_running
}
window_run_find_dialog() {
    window_run_dialog=$(window_run_visible '^parceldb-create$')
    [ -n "$window_run_dialog" ] || ! window_run_program_running
}
window_run_program_ended() { ! window_run_program_running; }

window_run() {
    local name=$1; shift
    local log=$work_dir/$name.log status=0
    window_run_main_window=''
    window_run_dialog=''
    "$@" >"$log" 2>&1 &
    program_pid=$!

    poll "$window_deadline" window_run_find_main_window || true
    if [ -z "$window_run_main_window" ]; then
        window_run_screenshot "$name-no-main-window"
        if [ -n "$(window_run_visible '^Confirm$')" ]; then
            fail "$name: the program shows the 'Confirm' dialog: it could not connect to the server (screenshot: $name-no-main-window.png)" "$log"
        elif ! window_run_program_running && grep -q 'could not connect to display' "$log"; then
            fail "$name: the program could not connect to the X display $DISPLAY" "$log"
        elif ! window_run_program_running; then
            fail "$name: the program ended before its main window appeared" "$log"
        else
            fail "$name: no main window 'Létrehoz' within ${window_deadline}s (screenshot: $name-no-main-window.png)" "$log"
        fi
    fi
    say "$name: main window 'Létrehoz' is window $window_run_main_window; clicking 'Létrehoz'"
    # From a corner first: --sync waits for the pointer to move, and an earlier
    # run may have left it on the very spot.
    xdotool mousemove 0 0 || fail "$name: could not move the pointer"
    timeout 10 xdotool mousemove --window "$window_run_main_window" --sync "$window_run_button_x" "$window_run_button_y" \
        || fail "$name: could not move the pointer onto the button"
    xdotool click 1 || fail "$name: could not click"

    poll "$run_deadline" window_run_find_dialog || true
    if [ -z "$window_run_dialog" ]; then
        window_run_screenshot "$name-no-dialog"
        window_run_program_running || fail "$name: the program ended without showing the completion dialog" "$log"
        fail "$name: no dialog 'parceldb-create' within ${run_deadline}s of the click (screenshot: $name-no-dialog.png)" "$log"
    fi
    # The error report has the same caption: the picture tells them apart for a reader.
    window_run_screenshot "$name-dialog" "$window_run_dialog"
    say "$name: dialog 'parceldb-create' is window $window_run_dialog; pressing Enter"
    timeout 5 xdotool windowfocus --sync "$window_run_dialog" || true
    xdotool key --clearmodifiers Return || fail "$name: could not press Enter"

    if ! poll "$exit_deadline" window_run_program_ended; then
        window_run_screenshot "$name-still-running"
        fail "$name: the program did not end within ${exit_deadline}s of Enter: the dialog was probably the error report (see $name-dialog.png)" "$log"
    fi
    wait "$program_pid" || status=$?
    program_pid=
    [ "$status" -eq 0 ] || fail "$name: the program ended with status $status" "$log"
    say "$name: the program ended with status 0"
}
