#!/bin/sh
# Windows, under wine: on a console the wait for a key ends at one key press, without Enter.
# The program runs on a terminal of its own (script, of util-linux), whose input is one letter
# and then stays open: a wait for a whole line would last until the time limit.
#
#   key.sh WINE PROGRAM SAMPLE
set -u
. "$(dirname "$0")/tools.sh"
need script timeout
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
cp "$3" "$base/paperdb.dat"
mkfifo "$base/keys"
# Opened for reading and writing, the pipe has a writer until the shell ends.
exec 3<>"$base/keys"
printf x >&3
(cd "$base" && timeout 60 script -qfec "'$1' '$2'" /dev/null <"$base/keys" >"$base/console" 2>&1)
status=$?
exec 3>&-
if [ "$status" != 0 ]; then
    echo "status $status, expected 0 (124: the wait did not end at the key)"
    exit 1
fi
grep -q "Conference Paper Submission Statistics" "$base/tallivox.dat" || {
    echo "no report"
    exit 1
}
