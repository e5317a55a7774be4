# shellcheck shell=bash
# Sourced by the scripts that start helper processes (displays, compositors,
# the program itself).
#
# stop PID: ends a process of ours, politely, and for good after five seconds.
stop() {
    local pid=$1 end=$((SECONDS + 5))
    kill "$pid" 2>/dev/null || return 0
    while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $end ]; do sleep 0.05; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
