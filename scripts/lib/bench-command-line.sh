# shellcheck shell=bash
# Sourced by scripts/bench. The command line as an administrator uses it on a
# server, against the client an administrator would use instead: whole
# processes, side by side, the two alternating, timed by the same clock.
#
# bench_command_line PROGRAM SOCKET LOGIN WORK_DIR PAIRS
#   1. `PROGRAM --no-defaults --batch --force --no-backup -S SOCKET -u LOGIN` against
#      `mariadb --no-defaults -S SOCKET -u LOGIN < script`, the script being
#      PROGRAM's own `--print-sql` output: the same statements but the run lock;
#   2. the same with the option files read, both sides told the socket and the
#      login by one file (`--defaults-file=FILE`) instead: the program then
#      runs the client's own reader, my_print_defaults, the client reads the
#      file in its own process;
#   3. `PROGRAM --version` against `mariadb --version`.
#   Sets bench_batch_ms, bench_batch_client_ms, bench_batch_ratio,
#   bench_files_ms, bench_files_client_ms, bench_files_ratio,
#   bench_version_ms, bench_version_client_ms, bench_version_ratio (medians
#   of PAIRS pairs), bench_batch_kb, bench_batch_client_kb, bench_version_kb,
#   bench_version_client_kb (peak resident memory, median of 3), and
#   bench_libraries_batch, bench_libraries_version (the shared objects each
#   maps, counted from LD_DEBUG=libs). Returns non-zero when a run fails.

bench_now_us() { echo "${EPOCHREALTIME/./}"; }
bench_median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Microseconds from just before the process is started to its exit.
bench_time_us() {
    local input=$1 start end
    shift
    start=$(bench_now_us)
    "$@" <"$input" >/dev/null 2>&1 || return 1
    end=$(bench_now_us)
    echo $((end - start))
}

# Peak resident memory in kB, median of 3 runs under /usr/bin/time.
bench_peak_kb() {
    local input=$1 report
    shift
    report=$(mktemp)
    for _ in 1 2 3; do
        /usr/bin/time -f %M -o "$report" "$@" <"$input" >/dev/null 2>&1 || { rm -f "$report"; return 1; }
        tail -n 1 "$report"
    done | bench_median
    rm -f "$report"
}

# How many shared objects the process loads (the program itself not counted).
bench_library_count() {
    LD_DEBUG=libs "$@" </dev/null 2>&1 >/dev/null | grep -c 'calling init:'
}

bench_command_line() {
    local program=$1 socket=$2 login=$3 work=$4 pairs=$5 pair
    local script=$work/print-sql.sql
    local batch=("$program" --no-defaults --batch --force --no-backup --socket="$socket" --user="$login")
    local client=(mariadb --no-defaults --socket="$socket" --user="$login")
    local options=$work/bench.cnf
    printf '[client]\nsocket=%s\nuser=%s\n' "$socket" "$login" >"$options"
    local files=("$program" --defaults-file="$options" --batch --force --no-backup)
    local files_client=(mariadb --defaults-file="$options")
    "$program" --print-sql >"$script" || return 1

    : >"$work/batch.us"
    : >"$work/batch-client.us"
    : >"$work/files.us"
    : >"$work/files-client.us"
    : >"$work/version.us"
    : >"$work/version-client.us"
    # One unmeasured run of each first: the files are then in the page cache for both.
    bench_time_us /dev/null "${batch[@]}" >/dev/null || return 1
    bench_time_us "$script" "${client[@]}" >/dev/null || return 1
    for ((pair = 1; pair <= pairs; pair++)); do
        bench_time_us /dev/null "${batch[@]}" >>"$work/batch.us" || return 1
        bench_time_us "$script" "${client[@]}" >>"$work/batch-client.us" || return 1
    done
    for ((pair = 1; pair <= pairs; pair++)); do
        bench_time_us /dev/null "${files[@]}" >>"$work/files.us" || return 1
        bench_time_us "$script" "${files_client[@]}" >>"$work/files-client.us" || return 1
    done
    for ((pair = 1; pair <= pairs * 2; pair++)); do
        bench_time_us /dev/null "$program" --version >>"$work/version.us" || return 1
        bench_time_us /dev/null mariadb --version >>"$work/version-client.us" || return 1
    done
    bench_batch_ms=$(bench_median <"$work/batch.us" | awk '{ printf "%.1f", $1 / 1000 }')
    bench_batch_client_ms=$(bench_median <"$work/batch-client.us" | awk '{ printf "%.1f", $1 / 1000 }')
    bench_files_ms=$(bench_median <"$work/files.us" | awk '{ printf "%.1f", $1 / 1000 }')
    bench_files_client_ms=$(bench_median <"$work/files-client.us" | awk '{ printf "%.1f", $1 / 1000 }')
    bench_files_ratio=$(awk -v a="$bench_files_ms" -v b="$bench_files_client_ms" 'BEGIN { printf "%.3f", a / b }')
    bench_version_ms=$(bench_median <"$work/version.us" | awk '{ printf "%.1f", $1 / 1000 }')
    bench_version_client_ms=$(bench_median <"$work/version-client.us" | awk '{ printf "%.1f", $1 / 1000 }')
    bench_batch_ratio=$(awk -v a="$bench_batch_ms" -v b="$bench_batch_client_ms" 'BEGIN { printf "%.3f", a / b }')
    bench_version_ratio=$(awk -v a="$bench_version_ms" -v b="$bench_version_client_ms" 'BEGIN { printf "%.3f", a / b }')

    bench_batch_kb=$(bench_peak_kb /dev/null "${batch[@]}") || return 1
    bench_batch_client_kb=$(bench_peak_kb "$script" "${client[@]}") || return 1
    bench_version_kb=$(bench_peak_kb /dev/null "$program" --version) || return 1
    bench_version_client_kb=$(bench_peak_kb /dev/null mariadb --version) || return 1
    bench_libraries_batch=$(bench_library_count "${batch[@]}")
    bench_libraries_version=$(bench_library_count "$program" --version)
}
