# shellcheck shell=bash
# shellcheck disable=SC2034  # the figures set here are read by the sourcing script
# Sourced by scripts/bench. The window's creation run against the smallest
# client that makes the same database, on a server where no table holds rows
# of the user's (each run follows a run of the same statements, so the tables
# hold only their seed rows and the backup writes nothing).
#
# bench_window_run PROGRAM MINIMAL_CLIENT ENGINE SOCKET LOGIN WORK_DIR SAMPLES
#   The window: PROGRAM as a user starts it (the window's module, the backup
#   on, under the DISPLAY already set), reaching the server of SOCKET through
#   MYSQL_UNIX_PORT, clicked and its completion dialog confirmed by its own
#   automatic run (PARCELDB_CREATE_AUTOMATIC_RUN=1). The
#   yardstick: MINIMAL_CLIENT sending the statements PROGRAM's --print-sql
#   writes, in the bytes the program sends them, from a file of ENGINE's.
#   Both are measured by the server: its slow log, kept in mysql.slow_log with
#   long_query_time=0, holds each statement's start and duration to the
#   microsecond. A run lasts from its first statement's start to its last
#   statement's end, so both sides are measured alike, without process start,
#   window or connection. The window's start-up only connects: its first
#   statement is the run's first, which is checked, as are the statements
#   each side sent. The two alternate, after one unmeasured run of each.
#   Sets bench_window_ms, bench_window_client_ms, bench_window_ratio (medians
#   of SAMPLES), bench_window_client_own_ms (the client's own clock, first
#   statement sent to last result read) and bench_window_client_unlogged_ms
#   (the same, the slow log off: each client sample runs once more, just
#   before, with the log off), bench_window_statements,
#   bench_window_extra_statements, and where the time goes, medians in ms:
#   bench_window_contract_ms and bench_window_extra_ms (the server's time in
#   the contract's statements and in the others), bench_window_between_ms
#   (the rest: between statements), bench_window_client_statements_ms and
#   bench_window_client_between_ms. The statements of each side's median
#   run, one a line with their times, are left in WORK_DIR/window-statements.txt
#   and WORK_DIR/client-statements.txt.
#   Returns non-zero, with the reason on standard error, when a run fails
#   or sends what it should not. The server's slow-log settings are restored.

bench_window_median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
bench_window_median_ms() { bench_window_median | awk '{ printf "%.1f", $1 / 1000 }'; }

# The statements one run sent, from the slow log, in order: start (µs since
# the epoch), duration (µs), text in hex (in the run's own bytes), its
# beginning for a reader.
bench_window_logged_statements() {
    "${bench_window_sql[@]}" -e "
        SELECT ROUND(UNIX_TIMESTAMP(start_time) * 1000000), ROUND(TIME_TO_SEC(query_time) * 1000000),
               HEX(CONVERT(sql_text USING cp1250)), LEFT(REGEXP_REPLACE(sql_text, '[[:space:]]+', ' '), 70)
        FROM mysql.slow_log ORDER BY start_time"
}

# Reads a run's statements (bench_window_logged_statements) and the
# contract's statements in hex (file CONTRACT): marks each statement "contract"
# where it is the next of the contract's, else "extra", and prints one line:
# span_us contract_us extra_us between_us statement_count extra_count
# contract_statements_found; the statements, marked, go to MARKED.
bench_window_figures() {
    local contract=$1 marked=$2
    awk -F '\t' -v marked="$marked" '
        NR == FNR { wanted[++count] = $1; next }
        {
            start = $1; duration = $2
            if (FNR == 1) first = start
            if (start + duration > last) last = start + duration
            kind = "extra"
            if (next_wanted < count && $3 "" == wanted[next_wanted + 1] "") { kind = "contract"; next_wanted++ }
            if (kind == "contract") in_contract += duration; else { in_extra += duration; extras++ }
            statements++
            printf "%9.3f ms  %8.3f ms  %-8s  %s\n", (start - first) / 1000, duration / 1000, kind, $4 > marked
        }
        END {
            span = last - first
            printf "%d %d %d %d %d %d %d\n", span, in_contract, in_extra, span - in_contract - in_extra,
                statements, extras, next_wanted
        }' "$contract" -
}

bench_window_run() {
    local program=$1 minimal_client=$2 engine=$3 socket=$4 login=$5 work=$6 samples=$7 sample
    local contract=$work/contract.stm contract_hex=$work/contract.hex backups=$work/window-data
    bench_window_sql=(mariadb --no-defaults --socket="$socket" --user="$login" -BN
                      --init-command="SET SESSION slow_query_log = 0")
    local window=(env MYSQL_UNIX_PORT="$socket" PARCELDB_CREATE_AUTOMATIC_RUN=1 XDG_DATA_HOME="$backups"
                  timeout 120 "$program" --no-defaults)
    local client=("$minimal_client" "$socket" "$login" "$contract")

    "$engine" --contract-statements "$contract" || return 1
    "$engine" --statements-hex --contract >"$contract_hex" || return 1
    # The file holds the statements of --print-sql: in the script's form (LF
    # line ends, a closing semicolon) the two are the same.
    if ! cmp -s <(perl -0 -ne 'chomp; s/\r\n\z//; s/\r\n/\n/g; $_ .= ";" unless /;[ \t]*\z/; print "$_\n"' "$contract") \
            <("$program" --print-sql | sed '1,/SET NAMES/d'); then
        echo "bench: the minimal client's statements are not those of --print-sql" >&2
        return 1
    fi

    local saved
    saved=$("${bench_window_sql[@]}" -e "SELECT @@log_output, @@long_query_time, @@slow_query_log") || return 1
    local saved_output saved_time saved_on
    read -r saved_output saved_time saved_on <<<"$saved"
    "${bench_window_sql[@]}" -e "SET GLOBAL log_output = 'TABLE', GLOBAL long_query_time = 0, GLOBAL slow_query_log = 1" \
        || return 1

    # One run of a side: the slow log emptied, the run, its statements
    # checked and its figures appended to FIGURES (one line each).
    local status=0
    bench_window_sample() {
        local side=$1 figures=$2 marked=$3 line found
        shift 3
        "${bench_window_sql[@]}" -e "TRUNCATE mysql.slow_log" || return 1
        if [ "$side" = window ]; then
            "${window[@]}" >>"$work/window.out" 2>&1 || { echo "bench: the window's run ended with status $?" >&2; return 1; }
            if [ -n "$(find "$backups" -type f 2>/dev/null)" ]; then
                echo "bench: the window's run kept a backup ($backups): a table held rows of the user's" >&2
                return 1
            fi
        else
            # The measured run right after the window's, as the window's
            # follows the client's: a run that directly follows a run of its
            # own finds the server and the disk as it left them, and is
            # faster. Then once more without the slow log, by the client's
            # own clock: what logging every statement costs, which the window
            # pays for each statement it sends beyond the contract's.
            "${client[@]}" >"$work/client.out" || return 1
            awk 'NR == 2' "$work/client.out" >>"$work/client-own.us"
            "${bench_window_sql[@]}" -e "SET GLOBAL slow_query_log = 0" || return 1
            "${client[@]}" >"$work/client.out" || return 1
            awk 'NR == 2' "$work/client.out" >>"$work/client-unlogged.us"
            "${bench_window_sql[@]}" -e "SET GLOBAL slow_query_log = 1" || return 1
        fi
        bench_window_logged_statements >"$work/logged.tsv" || return 1
        line=$(bench_window_figures "$contract_hex" "$marked" <"$work/logged.tsv") || return 1
        read -r -a found <<<"$line"
        if [ "${found[6]}" -ne "$(wc -l <"$contract_hex")" ]; then
            echo "bench: the $side sent ${found[6]} of the $(wc -l <"$contract_hex") statements of --print-sql in order" >&2
            return 1
        fi
        if [ "$side" = client ] && [ "${found[5]}" -ne 0 ]; then
            echo "bench: the minimal client sent ${found[5]} statements besides those of --print-sql" >&2
            return 1
        fi
        if [ "$side" = window ] && [ "$(head -n 1 "$work/logged.tsv" | cut -f 3)" != "$(head -n 1 "$contract_hex")" ]; then
            echo "bench: the window sent something before its run: $(head -n 1 "$work/logged.tsv" | cut -f 4)" >&2
            return 1
        fi
        echo "$line" >>"$figures"
    }

    : >"$work/window.figures"
    : >"$work/client.figures"
    : >"$work/client-own.us"
    : >"$work/client-unlogged.us"
    rm -rf "$backups" "$work"/window-statements-*.txt "$work"/client-statements-*.txt
    bench_window_sample window "$work/warm-up.figures" /dev/null \
        && bench_window_sample client "$work/warm-up.figures" /dev/null || status=1
    : >"$work/client-own.us"
    : >"$work/client-unlogged.us"
    for ((sample = 1; sample <= samples && status == 0; sample++)); do
        bench_window_sample window "$work/window.figures" "$work/window-statements-$sample.txt" \
            && bench_window_sample client "$work/client.figures" "$work/client-statements-$sample.txt" || status=1
    done
    "${bench_window_sql[@]}" -e "SET GLOBAL slow_query_log = $saved_on, GLOBAL long_query_time = $saved_time,
        GLOBAL log_output = '$saved_output'; TRUNCATE mysql.slow_log" || status=1
    [ "$status" -eq 0 ] || return 1

    bench_window_ms=$(cut -d ' ' -f 1 "$work/window.figures" | bench_window_median_ms)
    bench_window_client_ms=$(cut -d ' ' -f 1 "$work/client.figures" | bench_window_median_ms)
    bench_window_ratio=$(awk -v a="$(cut -d ' ' -f 1 "$work/window.figures" | bench_window_median)" \
        -v b="$(cut -d ' ' -f 1 "$work/client.figures" | bench_window_median)" 'BEGIN { printf "%.3f", a / b }')
    bench_window_client_own_ms=$(bench_window_median_ms <"$work/client-own.us")
    bench_window_client_unlogged_ms=$(bench_window_median_ms <"$work/client-unlogged.us")
    bench_window_statements=$(cut -d ' ' -f 5 "$work/window.figures" | bench_window_median)
    bench_window_extra_statements=$(cut -d ' ' -f 6 "$work/window.figures" | bench_window_median)
    bench_window_contract_ms=$(cut -d ' ' -f 2 "$work/window.figures" | bench_window_median_ms)
    bench_window_extra_ms=$(cut -d ' ' -f 3 "$work/window.figures" | bench_window_median_ms)
    bench_window_between_ms=$(cut -d ' ' -f 4 "$work/window.figures" | bench_window_median_ms)
    bench_window_client_statements_ms=$(cut -d ' ' -f 2 "$work/client.figures" | bench_window_median_ms)
    bench_window_client_between_ms=$(cut -d ' ' -f 4 "$work/client.figures" | bench_window_median_ms)
    # The run of the median span of each side, statement by statement.
    local side median_sample
    for side in window client; do
        median_sample=$(awk '{ print $1, NR }' "$work/$side.figures" | sort -n |
            awk -v n="$samples" 'NR == int((n + 1) / 2) { print $2 }')
        cp "$work/$side-statements-$median_sample.txt" "$work/$side-statements.txt"
    done
}
