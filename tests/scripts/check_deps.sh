#!/usr/bin/env bash
# scripts/check-deps against a PATH of stand-ins: silent and exit status 0
# when every program is there, found on PATH or in the folder of the programs
# unpacked from mariadb-server; exit status 1 naming the program and its
# package when one is missing.
#
#   check_deps.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A copy of the script in a tree of its own, so that this tree's unpacked
# programs do not count.
mkdir -p "$work/tree/scripts"
cp "$source_dir/scripts/check-deps" "$work/tree/scripts/"
unpacked=$work/tree/build-tools/mariadb-server/usr/bin

mapfile -t needed < <("$work/tree/scripts/check-deps" --list)
[ "${#needed[@]}" -ge 20 ] || { echo "FAIL: --list names only ${#needed[@]} programs" >&2; exit 1; }

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A folder holding a stand-in for every program the script wants but
# `without`, and the two the script itself runs.
stand_ins() {
    local without=$1 folder=$2 line program
    rm -rf "$folder" && mkdir -p "$folder"
    ln -s "$(type -P bash)" "$folder/bash"
    ln -s "$(type -P dirname)" "$folder/dirname"
    for line in "${needed[@]}"; do
        program=${line%% *}
        [ "$program" = "$without" ] || ln -s /bin/true "$folder/$program"
    done
}

check_deps() {
    status=0
    PATH=$1 bash "$work/tree/scripts/check-deps" >"$work/out" 2>"$work/err" || status=$?
}

stand_ins "" "$work/bin"
check_deps "$work/bin"
[ "$status" -eq 0 ] || fail "everything there: exit status $status"
[ ! -s "$work/out" ] && [ ! -s "$work/err" ] || fail "everything there: it printed $(cat "$work/out" "$work/err")"

# One missing program per case; `time` is a shell keyword as well, which must
# not count as the program.
cases=(
    "xdotool          xdotool"
    "wsrep_sst_rsync  mariadb-server"
    "xwininfo         x11-utils"
    "time             time"
    "ss               iproute2"
)
for case_line in "${cases[@]}"; do
    read -r program package <<<"$case_line"
    stand_ins "$program" "$work/bin"
    check_deps "$work/bin"
    [ "$status" -eq 1 ] || fail "$program missing: exit status $status"
    grep -q "missing: $program, from the package $package " "$work/err" \
        || fail "$program missing: no line names it and $package: $(cat "$work/err")"
    [ "$(grep -c 'missing:' "$work/err")" -eq 1 ] || fail "$program missing: other programs named: $(cat "$work/err")"
done

# The state-transfer scripts in the unpacked folder rather than on PATH.
stand_ins wsrep_sst_rsync "$work/bin"
mkdir -p "$unpacked"
ln -s /bin/true "$unpacked/wsrep_sst_rsync"
check_deps "$work/bin"
[ "$status" -eq 0 ] || fail "wsrep_sst_rsync unpacked beside the tree: exit status $status: $(cat "$work/err")"

[ "$failures" -eq 0 ] && echo "passed"
exit "$failures"
