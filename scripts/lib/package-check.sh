# shellcheck shell=bash
# shellcheck disable=SC2034  # the names set here are read by the sourcing script
# Sourced by the steps of scripts/package-check (scripts/package/) and by the
# installed packages' tests (packaging/tests/): where the packages and the
# logs are, the deadlines, and how a step reports. The step runs from the
# source tree's top. Any failure ends it with a message
# starting "package-check: FAILED:" and status 1.
set -euo pipefail
# xdotool matches window titles such as "Létrehoz" only in a UTF-8 locale.
export LC_ALL=C.UTF-8
# The real tree, also when a step runs from autopkgtest's copy of the tests.
source_dir=$(dirname "$(dirname "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")")")
cd "$source_dir"
build_dir=$source_dir/build-package
work_dir=$build_dir/package-check
server_dir=$build_dir/server
program=/usr/bin/parceldb-create
window_module=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/parceldb-create/parceldb-create-window.so
app_id=com.example.parceldb_create
# What a server without a desktop must not get: the libraries of a display.
gui_packages='libqt6gui6|libqt6widgets6|libqt6dbus6|libx11-6|libxcb[0-9a-z-]*|libgl1|libegl1|libopengl0|libfontconfig1|libfreetype6'
gui_libraries='libQt6Gui|libQt6Widgets|libQt6DBus|libX11|libxcb|libGL|libEGL|libOpenGL'

window_deadline=${PACKAGE_CHECK_WINDOW_DEADLINE:-30}   # seconds: start to main window
run_deadline=${PACKAGE_CHECK_RUN_DEADLINE:-60}         # seconds: click (or --batch) to completion
exit_deadline=${PACKAGE_CHECK_EXIT_DEADLINE:-15}       # seconds: Enter to program end

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
mkdir -p "$work_dir"

say() { printf 'package-check: %s\n' "$*"; }
fail() {
    printf 'package-check: FAILED: %s\n' "$1" >&2
    shift
    for log in "$@"; do
        [ -s "$log" ] || continue
        printf -- '--- last lines of %s\n' "$log" >&2
        tail -n 30 "$log" >&2
    done
    exit 1
}
trap 'printf "package-check: FAILED: unexpected error (status %s) at line %s of %s: %s\n" "$?" "$LINENO" "${BASH_SOURCE[0]}" "$BASH_COMMAND" >&2' ERR

# Polls `$@` every 0.1 s until it succeeds or `deadline` seconds have passed.
poll() {
    local deadline=$1; shift
    local end=$((SECONDS + deadline))
    until "$@"; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.1
    done
}
milliseconds() { echo $(($(date +%s%N) / 1000000)); }

# The package file cpack made for PACKAGE in build-package/.
package_file() {
    local debs=("$build_dir"/"$1"_*.deb)
    if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
        fail "no single $1_*.deb in build-package/ (scripts/package/build makes them)"
    fi
    echo "${debs[0]}"
}

# unpack_packages DEB WINDOW_DEB: the packages' trees in root and window_root
# (under build-package/package-check/), and the program and the window's
# module in them as installed_program and installed_module.
unpack_packages() {
    root=$work_dir/root
    window_root=$work_dir/window-root
    rm -rf "$root" "$window_root"
    dpkg-deb -x "$1" "$root"
    dpkg-deb -x "$2" "$window_root"
    installed_program=$root/usr/bin/parceldb-create
    installed_module=$window_root$window_module
}

# need_tools PACKAGE...: installs those of the Debian packages that are missing.
need_tools() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    say "installing: ${missing[*]}"
    { "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq \
        && "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
            -o DPkg::Lock::Timeout=300 "${missing[@]}"; } >"$work_dir/apt-tools.log" 2>&1 \
        || fail "could not install ${missing[*]}" "$work_dir/apt-tools.log"
}

# Whether the installed FILE is the one in PACKAGE_FILE.
installed_from() { dpkg-deb --fsys-tarfile "$2" | tar -xO ".$1" | cmp -s - "$1"; }

# install_packages LOG_NAME APT_OPTION... -- PACKAGE_FILE...
#   apt-get install --reinstall of the package files, then dpkg must report
#   each installed in the version built.
install_packages() {
    local name=$1 options=() file package_name status version
    shift
    while [ "$1" != -- ]; do options+=("$1"); shift; done
    shift
    say "apt-get install -y --reinstall ${options[*]} ${*#"$source_dir"/}"
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --reinstall "${options[@]}" \
        -o DPkg::Lock::Timeout=300 "$@" >"$work_dir/apt-get-$name.log" 2>&1 \
        || fail "apt-get could not install ${*##*/}" "$work_dir/apt-get-$name.log"
    for file in "$@"; do
        package_name=$(dpkg-deb -f "$file" Package)
        version=$(dpkg-deb -f "$file" Version)
        status=$(dpkg-query -W -f='${Status} ${Version}' "$package_name" 2>/dev/null || true)
        [ "$status" = "install ok installed $version" ] \
            || fail "after apt-get, dpkg reports $package_name as '$status'" "$work_dir/apt-get-$name.log"
        case $package_name in
        parceldb-create) installed_from "$program" "$file" || fail "$program is not the program of the package just built" ;;
        parceldb-create-window) installed_from "$window_module" "$file" || fail "$window_module is not the module of the package just built" ;;
        esac
    done
}

# The program of a window run (window_run sets program_pid) and the Xvfb
# (xvfb_pid), ended on the way out where they still run.
program_pid=
xvfb_pid=
end_window_processes() {
    if [ -n "$program_pid" ] && [ -d "/proc/$program_pid" ]; then
        "${as_root[@]}" kill "$program_pid" 2>/dev/null || true
        sleep 0.5
        "${as_root[@]}" kill -9 "$program_pid" 2>/dev/null || true
    fi
    if [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
        kill "$xvfb_pid" 2>/dev/null || true
    fi
}

# The permissive private server in build-package/server: started, and
# stopped with its failure reported; a step's exit ends it where it still runs.
server_started=
start_private_server() {
    say "starting the permissive private server in build-package/server"
    server_started=yes
    ./scripts/private-server start "$server_dir" >>"$work_dir/server.log" 2>&1 \
        || fail "the private server did not start" "$work_dir/server.log" "$server_dir/error.log"
    socket=$(./scripts/private-server socket "$server_dir")
}
stop_private_server() {
    ./scripts/private-server stop "$server_dir" >>"$work_dir/server.log" 2>&1 \
        || fail "the private server did not stop" "$work_dir/server.log"
    server_started=
}
end_private_server() {
    [ -n "$server_started" ] || return 0
    ./scripts/private-server stop "$server_dir" >/dev/null 2>&1 || ./scripts/private-server kill "$server_dir" >/dev/null 2>&1 || true
}

# The mariadb-dump of parceldb and the grants of its account on the server of
# SOCKET: what every run is compared by.
dump() { "${as_root[@]}" mariadb-dump --no-defaults --user=root --socket="$1" --skip-dump-date --skip-comments parceldb; }
grants() { "${as_root[@]}" mariadb --no-defaults --user=root --socket="$1" --batch --raw --skip-column-names -e "SHOW GRANTS FOR parceldb@localhost"; }

# The stock server of scripts/package/stock-server-tests, in the folder
# PACKAGE_CHECK_STOCK_DIR names: a query as root, and its sql_mode as shipped.
stock_dir=${PACKAGE_CHECK_STOCK_DIR:-}
stock_socket=
[ -z "$stock_dir" ] || stock_socket=$(./scripts/stock-server socket "$stock_dir")
stock_sql() { "${as_root[@]}" mariadb --no-defaults --user=root --socket="$stock_socket" --batch --raw --skip-column-names -e "$1"; }
default_sql_mode() { mariadbd --no-defaults --verbose --help 2>/dev/null | awk '$1 == "sql-mode" {print $2}'; }

# As an administrator types it: root, no display, a clean environment.
as_admin=("${as_root[@]}" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$(getent passwd root | cut -d: -f6)" LC_ALL=C.UTF-8)

# same_as_reference NAME: after the run NAME on the stock server, the dump of
# parceldb and the grants equal the reference, and the global sql_mode is as shipped.
same_as_reference() {
    dump "$stock_socket" >"$work_dir/$1.sql" || fail "$1: mariadb-dump of the stock server failed"
    diff -u "$work_dir/reference.sql" "$work_dir/$1.sql" >"$work_dir/$1.sql.diff" \
        || fail "$1: the dump of parceldb differs from the reference (build-package/package-check/$1.sql.diff)" "$work_dir/$1.sql.diff"
    grants "$stock_socket" >"$work_dir/$1-grants.txt" || fail "$1: cannot read the grants of parceldb@localhost"
    diff -u "$work_dir/reference-grants.txt" "$work_dir/$1-grants.txt" >"$work_dir/$1-grants.diff" \
        || fail "$1: the grants of parceldb@localhost differ from the reference" "$work_dir/$1-grants.diff"
    local mode expected_mode
    mode=$(stock_sql "SELECT @@GLOBAL.sql_mode")
    expected_mode=$(default_sql_mode)
    [ "$mode" = "$expected_mode" ] || fail "$1: the global sql_mode changed to '$mode'"
    say "$1: dump and grants equal the reference; the global sql_mode is unchanged"
}
