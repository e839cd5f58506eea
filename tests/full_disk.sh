#!/bin/sh
# Windows, under wine: a report that fills the disk fails with the system's reason, "No space
# left on device", with status 1, the previous report as it was and no temporary file left.
# The disk is a small tmpfs, filled but for two pages, so that the report's writes end in a
# short one and then in a refused one. It is mounted where the wine server, which opens the
# files, sees it, which only root may do; elsewhere the test is skipped.
#
#   full_disk.sh WINE PROGRAM
set -u
. "$(dirname "$0")/tools.sh"
need timeout awk dd truncate mount umount
base=$(mktemp -d)
disk=$base/disk
trap 'umount -l "$disk" 2>/dev/null; rm -rf "$base"' EXIT
mkdir "$disk"
if ! mount -t tmpfs -o size=256k tmpfs "$disk" 2>/dev/null; then
    echo "skipped: a tmpfs cannot be mounted here (root only)"
    exit 77
fi
mkdir "$disk/run"
# 300 records, whose report with its control copy takes about 30 KB.
awk 'BEGIN { for (i = 1; i <= 300; i++) printf "p%d 5.0 0.5 a%d UK Europe Learning No No\n", i, i }' \
    >"$disk/run/paperdb.dat"
printf 'the previous report\r\n' >"$disk/run/tallivox.dat"
cp "$disk/run/tallivox.dat" "$base/previous"
dd if=/dev/zero of="$disk/filler" bs=4096 2>/dev/null
truncate -s -8192 "$disk/filler"
(cd "$disk/run" && timeout 60 "$1" "$2" </dev/null >"$base/console" 2>&1)
status=$?
fail=0
if [ "$status" != 1 ]; then
    echo "exit status $status, expected 1"
    fail=1
fi
tr -d '\r' <"$base/console" >"$base/shown"
printf '%s\n' "Reading paperdb.dat and writing statistic to tallivox.dat ... tallivox: tallivox.dat: No space left on device" \
    "Press any key to exit." >"$base/expected"
if ! cmp -s "$base/shown" "$base/expected"; then
    echo "console differs:"
    diff "$base/expected" "$base/shown"
    fail=1
fi
if ! cmp -s "$disk/run/tallivox.dat" "$base/previous"; then
    echo "the previous report was changed"
    fail=1
fi
left=$(cd "$disk/run" && ls -A | tr '\n' ' ')
if [ "$left" != "paperdb.dat tallivox.dat " ]; then
    echo "the folder holds: $left"
    fail=1
fi
exit $fail
