#!/usr/bin/env bash
# Runs a window test on the X platform, under a virtual X server and a D-Bus
# session of its own, with Qt's accessibility bridge on, as it is when a
# screen reader runs: the accessibility events Qt sends then reach the test.
#
#   announcements.sh TEST [ARGUMENTS...]
set -euo pipefail
test_program=${1:?usage: announcements.sh TEST [ARGUMENTS...]}
shift
root=$(cd "$(dirname "$0")/../.." && pwd)

for tool in Xvfb dbus-run-session dbus-send /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" >/dev/null || "$root/scripts/install-deps"
done

work=$(mktemp -d)
virtual_display_pid=
source "$root/scripts/lib/stop-process.sh"
cleanup() {
    [ -z "$virtual_display_pid" ] || stop "$virtual_display_pid"
    rm -rf "$work"
}
trap cleanup EXIT

source "$root/scripts/lib/virtual-display.sh"
start_virtual_display "$work/xvfb.log" 30 || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }

# Qt's bridge looks for the session's accessibility bus when it starts, and
# does not start that bus itself: asking the bus for its address does. The
# bridge then turns itself on when the bus says a screen reader is there;
# QT_LINUX_ACCESSIBILITY_ALWAYS_ON tells it so without one.
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
status=0
dbus-run-session -- sh -c '
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null &&
    exec "$@"' sh "$test_program" "$@" || status=$?
exit "$status"
