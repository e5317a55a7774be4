#!/usr/bin/env bash
# A usage or option-file error of a window start, as from a menu entry: the
# error on standard error and in a message box captioned "parceldb-create";
# after Enter the program ends with status 2. Under a virtual X server of its own.
#
#   usage_error_box.sh PROGRAM
set -euo pipefail
export LC_ALL=C.UTF-8

program=${1:?usage: usage_error_box.sh PROGRAM}
root=$(cd "$(dirname "$0")/../.." && pwd)
deadline=${E2E_DEADLINE:-30}

for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || "$root/scripts/install-deps"
done

work=$(mktemp -d)
virtual_display_pid=
program_pid=
source "$root/scripts/lib/stop-process.sh"
cleanup() {
    [ -z "$program_pid" ] || stop "$program_pid"
    [ -z "$virtual_display_pid" ] || stop "$virtual_display_pid"
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "usage_error_box ($case_name): $*" >&2
    [ -s "$work/err" ] && sed 's/^/  stderr: /' "$work/err" >&2
    exit 1
}
case_name=start

source "$root/scripts/lib/virtual-display.sh"
start_virtual_display "$work/xvfb.log" "$deadline" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

printf '[parceldb-create]\nsoket = /run/mysqld/mysqld.sock\n' >"$work/typo.cnf"

# name | arguments (split at blanks) | the line the error starts with
cases=(
    "bad option|--sokcet=/tmp/x|parceldb-create: ismeretlen kapcsoló: --sokcet"
    "option-file typo|--defaults-file=$work/typo.cnf|parceldb-create: ismeretlen beállítás ("
    "passwords after a stray word|--no-defaults stray --password=Titok123 -fpTitok456 -- --account-password=Titok789|parceldb-create: váratlan argumentum: stray"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r case_name arguments first_line <<<"$entry"
    read -r -a words <<<"$arguments"
    timeout $((deadline * 2)) "$program" "${words[@]}" >"$work/out" 2>"$work/err" &
    program_pid=$!
    box=
    end=$((SECONDS + deadline))
    until box=$(xdotool search --onlyvisible --name '^parceldb-create$' 2>/dev/null | head -n1) && [ -n "$box" ]; do
        kill -0 "$program_pid" 2>/dev/null || fail "the program ended without a message box"
        [ $SECONDS -lt $end ] || fail "no message box within ${deadline}s"
        sleep 0.05
    done
    # While the box is open, the process listing shows no password.
    program_itself=$(cut -d" " -f1 </proc/"$program_pid"/task/"$program_pid"/children)
    tr '\0' ' ' </proc/"$program_itself"/cmdline >"$work/cmdline"
    grep -qF -- "${words[-1]%%=*}" "$work/cmdline" || fail "not the program's arguments: $(cat "$work/cmdline")"
    grep -q Titok "$work/cmdline" && fail "a password in the arguments: $(cat "$work/cmdline")"
    grep -q Titok "$work/err" && fail "a password on standard error"
    # Standard error holds the error too, with the hint.
    grep -qF "$first_line" "$work/err" || fail "standard error does not start with: $first_line"
    grep -qx 'Részletek: parceldb-create --help' "$work/err" || fail "standard error lacks the hint"
    xdotool windowfocus --sync "$box"
    xdotool key Return
    status=0
    wait "$program_pid" || status=$?
    program_pid=
    [ "$status" -eq 2 ] || fail "exit status $status, expected 2"
    [ ! -s "$work/out" ] || fail "the program wrote to standard output"
    echo "usage_error_box ($case_name): box shown, status 2"
done
