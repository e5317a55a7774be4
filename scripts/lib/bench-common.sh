# shellcheck shell=bash
# shellcheck disable=SC2034  # the names set here are read by the sourcing script
# Sourced by scripts/bench and each of its sections in scripts/bench.d/: the
# Release tree in build-bench/, the private server in build-bench/server, and
# the arithmetic and the table row every section prints with.
#
# A section run by scripts/bench finds the tree built and the server started
# (BENCH_SOCKET); run alone, it builds what is missing and starts the server
# itself, and stops it on the way out. A section prints its rows of the table
# (lines starting "| ") and then what they measured.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

# C.UTF-8: a point as decimal separator, and window titles as the program
# shows them to a Hungarian user.
export LC_ALL=C.UTF-8

build="build-bench"
server_dir=$build/server
work=$build/bench-work
log=$work/bench.log
engine=$build/bench/bench_engine
minimal_client=$build/bench/bench_minimal_client
exporter=$build/bench/bench_export
program=$build/shell/parceldb-create
bare_window=$build/bench/bench_bare_window
mkdir -p "$work"
touch "$log"

# The processes of ours still running, by id: ended on the way out.
virtual_display_pid="" running_pid=""

fail() {
    echo "bench: $*" >&2
    if [ -n "${virtual_display_pid:-}" ] && ! kill -0 "$virtual_display_pid" 2>/dev/null; then
        echo "bench: Xvfb (pid $virtual_display_pid, display ${DISPLAY:-none}) has ended" >&2
    fi
    echo "bench: details in $log" >&2
    exit 1
}

# Builds the Release tree unless scripts/bench has (BENCH_BUILT); sets
# windowed_skip to the reason the windowed program cannot be measured, or "".
bench_build() {
    windowed_skip=${BENCH_WINDOWED_SKIP:-}
    [ -z "${BENCH_BUILT:-}" ] || return 0
    ./scripts/install-deps
    echo "Building the Release tree in $build/ ..." >&2
    if ! cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPARCELDB_BUILD_TESTS=OFF \
            -DPARCELDB_BUILD_SHELL=ON >>"$log" 2>&1; then
        windowed_skip="the windowed program's tree does not configure (see $log)"
        cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPARCELDB_BUILD_TESTS=OFF \
            -DPARCELDB_BUILD_SHELL=OFF >>"$log" 2>&1 || fail "cmake failed"
    fi
    cmake --build "$build" -j2 --target bench_engine bench_minimal_client bench_export parceldb-create >>"$log" 2>&1 \
        || fail "bench_engine, bench_minimal_client, bench_export or the program does not build"
    if [ -z "$windowed_skip" ]; then
        if [ ! -f shell/CMakeLists.txt ]; then
            windowed_skip="the windowed program (shell/) is not there yet"
        elif ! cmake --build "$build" -j2 --target parceldb-create-window bench_bare_window >>"$log" 2>&1; then
            windowed_skip="the windowed program does not build (see $log)"
        fi
    fi
    if [ -z "$windowed_skip" ]; then
        for tool in Xvfb xdotool /usr/bin/time perl timeout; do
            command -v "$tool" >/dev/null || windowed_skip="$tool is missing"
        done
    fi
}

end_process() {
    local pid=$1 child
    [ -n "$pid" ] || return 0
    for child in $(ps -o pid= --ppid "$pid" 2>/dev/null); do kill "$child" 2>/dev/null || true; done
    kill "$pid" 2>/dev/null || true
}
# More to end on the way out: a section adds its own clean-up here.
bench_cleanups=()
bench_server_started=""
bench_cleanup() {
    local step
    end_process "$running_pid"
    end_process "$virtual_display_pid"
    for step in "${bench_cleanups[@]}"; do "$step"; done
    if [ -n "$bench_server_started" ]; then
        ./scripts/private-server stop "$server_dir" >>"$log" 2>&1 || echo "bench: the private server did not stop" >&2
    fi
}
trap bench_cleanup EXIT

# The private server: the one scripts/bench started (BENCH_SOCKET), or one
# started here. Sets socket (exported as MYSQL_UNIX_PORT), login, client (the
# mariadb client on it) and server_version.
bench_server() {
    if [ -n "${BENCH_SOCKET:-}" ]; then
        socket=$BENCH_SOCKET
    else
        bench_server_started=yes
        ./scripts/private-server start "$server_dir" >>"$log" 2>&1 || fail "the private server does not start"
        socket=$(./scripts/private-server socket "$server_dir")
    fi
    export MYSQL_UNIX_PORT=$socket
    login=$(./scripts/private-server login)
    client=(mariadb --no-defaults --user="$login" --socket="$socket" --default-character-set=cp1250)
    server_version=$("${client[@]}" -BN -e "SELECT VERSION()")
}

# Microseconds since the epoch, from the shell itself: no process is started to read it.
now_us() { echo "${EPOCHREALTIME/./}"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
median_ms() { median | awk '{ printf "%.1f", $1 / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
met() { awk -v value="$1" -v goal="$2" 'BEGIN { print (value <= goal) ? "yes" : "NO" }'; }
row() { printf '| %-44s | %-12s | %-12s | %-8s | %-9s | %-4s |\n' "$@"; }

# The tables of a run filled anew with ROWS rows (half in munk, 30 % in
# alresz, 20 % in berlo, with accented text, NULLs and zero dates).
fill_tables_for_backup() {
    local rows=$1
    "${client[@]}" -e "
        SET SESSION sql_mode = '', SESSION max_recursive_iterations = $rows;
        INSERT INTO parceldb.munk (xDijFt, xaKod, xhSzam, xhTol, xnNev)
          WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $((rows / 2)))
          SELECT i / 7e0, LPAD(i, 5, '0'), CONCAT('sor ', i), '0000-00-00', IF(i % 3, NULL, 'Ű') FROM n;
        INSERT INTO parceldb.alresz (aKod, aSzoveg, aDatum, aAK)
          WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $((rows * 3 / 10)))
          SELECT LPAD(i, 5, '0'), CONCAT('Árvíztűrő tükörfúrógép ', i), '2001-01-01', i / 100 FROM n;
        INSERT INTO parceldb.berlo (bNeve, bHelyseg, bUtca)
          WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $((rows / 5)))
          SELECT CONCAT('Bérlő ', i), 'Győr', NULL FROM n;" >>"$log" 2>&1
}
# One whole process under /usr/bin/time -v, its report in the file named first.
timed() {
    local report=$1; shift
    /usr/bin/time -v -o "$report" "$@" >>"$log" 2>&1 || return 1
}
elapsed_ms() { awk '/Elapsed \(wall clock\)/ { n = split($NF, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; printf "%.0f", s * 1000 }' "$1"; }
