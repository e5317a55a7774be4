# shellcheck shell=bash
# Sourced by the scripts that drive the program under a virtual X server.
#
# start_virtual_display LOG DEADLINE [SCREEN]
#   Starts Xvfb on a free display: Xvfb picks the number itself and writes it
#   once it accepts clients. Exports DISPLAY and sets virtual_display_pid.
#   -noreset: without it the server resets whenever its last client leaves,
#   and turns away a client that connects meanwhile. Returns 1, with the
#   reason at the end of LOG, when no display is ready within DEADLINE seconds;
#   the Xvfb it started is then ended, and virtual_display_pid is empty.
start_virtual_display() {
    local log=$1 deadline=$2 screen=${3:-1024x768x24} number_file end
    number_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$number_file" >>"$log" 2>&1 &
    virtual_display_pid=$!
    end=$((SECONDS + deadline))
    until [ -s "$number_file" ]; do
        if ! kill -0 "$virtual_display_pid" 2>/dev/null; then
            echo "Xvfb ended without a display" >>"$log"
            rm -f "$number_file"
            wait "$virtual_display_pid" 2>/dev/null || true
            virtual_display_pid=
            return 1
        fi
        if [ $SECONDS -ge $end ]; then
            echo "Xvfb gave no display within ${deadline}s" >>"$log"
            rm -f "$number_file"
            kill -KILL "$virtual_display_pid" 2>/dev/null || true
            wait "$virtual_display_pid" 2>/dev/null || true
            virtual_display_pid=
            return 1
        fi
        sleep 0.05
    done
    DISPLAY=:$(head -n1 "$number_file")
    export DISPLAY
    rm -f "$number_file"
}
