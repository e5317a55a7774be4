#!/bin/sh
# Runs a program with a systemd-journald of its own: in a mount namespace of
# its own (unshare --mount --map-root-user, as root or as any login), a tmpfs
# over /run holds the journal's sockets and files. The program's outputs pass
# through and its exit status is this script's; then what the journal holds
# under the identifier parceldb-create goes, as `journalctl -o json` prints
# it, to the file RECORDS.
#
#   unshare --mount --map-root-user --fork sh in_private_journal.sh RECORDS PROGRAM [ARGUMENT]...
set -eu
records=$1
shift
mount -t tmpfs tmpfs /run
mkdir -p /run/systemd/journal /run/log/journal
/lib/systemd/systemd-journald >/dev/null 2>&1 &
journald=$!
trap 'kill "$journald" 2>/dev/null || true' EXIT
tries=0
until [ -S /run/systemd/journal/socket ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 600 ]; then echo "in_private_journal: systemd-journald did not start" >&2; exit 125; fi
    sleep 0.1
done
status=0
"$@" </dev/null || status=$?
# Everything sent before is in the journal's files once it has synced.
journalctl --sync
journalctl -D /run/log/journal -t parceldb-create -o json --no-pager >"$records"
exit "$status"
