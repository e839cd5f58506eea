#!/bin/sh
# Runs one end-to-end case: the program in a fresh folder with empty standard input.
#
# A case folder holds:
#   paperdb.dat  the data base (absent: there is none)
#   setup        shell commands run in the fresh folder first (optional)
#   filesize     a file-size limit for the run, in blocks of ulimit -f, with SIGXFSZ
#                ignored so that writes past it fail (optional)
#   redirect     redirections of the standard streams applied last, e.g. >&- (optional)
#   report       the expected tallivox.dat (absent: no file tallivox.dat may exist)
#   console      the expected standard output and standard error, in the order written
#   status       the expected exit status
# Afterwards the folder may hold nothing but paperdb.dat and tallivox.dat.
set -u
program=$1
case=$2
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
work=$base/work
console=$base/console
mkdir "$work"
fail=0

[ -f "$case/paperdb.dat" ] && cp "$case/paperdb.dat" "$work/"
if [ -f "$case/setup" ]; then
    (cd "$work" && . "$case/setup") || { echo "setup failed"; exit 1; }
fi
limit=unlimited
[ -f "$case/filesize" ] && limit=$(cat "$case/filesize")
redirect=
[ -f "$case/redirect" ] && redirect=$(cat "$case/redirect")
(cd "$work" && ulimit -f "$limit" && trap '' XFSZ &&
    eval 'exec "$program" </dev/null >"$console" 2>&1' "$redirect")
status=$?

if [ "$status" != "$(cat "$case/status")" ]; then
    echo "exit status $status, expected $(cat "$case/status")"
    fail=1
fi
if ! cmp -s "$console" "$case/console"; then
    echo "console differs:"
    diff "$case/console" "$console"
    fail=1
fi
if [ -f "$case/report" ]; then
    if ! cmp -s "$work/tallivox.dat" "$case/report"; then
        echo "report differs:"
        diff "$case/report" "$work/tallivox.dat"
        fail=1
    fi
elif [ -f "$work/tallivox.dat" ]; then
    echo "a report was written"
    fail=1
fi
left=$(cd "$work" && ls -A | grep -v -x -e paperdb.dat -e tallivox.dat)
if [ -n "$left" ]; then
    echo "left behind: $left"
    fail=1
fi
exit $fail
