#!/bin/sh
# Runs one end-to-end case: the program in a fresh folder with empty standard input.
#
#   e2e.sh [--crlf] CASE COMMAND...
#
# With --crlf the program is a Windows one: the report must end every line in CR LF, and the
# console is compared with its carriage returns taken out.
#
# A case folder holds:
#   paperdb.dat  the data base (absent: there is none)
#   previous     an earlier tallivox.dat, put in the folder before the run (optional)
#   setup        shell commands run in the fresh folder first (optional)
#   filesize     a file-size limit for the run, in blocks of ulimit -f, with SIGXFSZ
#                ignored so that writes past it fail (optional)
#   redirect     redirections of the standard streams applied last, e.g. >&- (optional)
#   report       the tallivox.dat that the run must write; absent, the run must leave the
#                previous one as it was, or make none
#   console      the expected standard output and standard error, in the order written
#   console.windows  the same, where the system's reason for a failure differs on Windows
#   linux-only   present where the case rests on a Linux mechanism (/proc, /dev/full, ...)
#   status       the expected exit status
# Afterwards the folder holds paperdb.dat, tallivox.dat, and what setup made there, unchanged:
# the program may replace tallivox.dat and nothing else, and leaves nothing behind.
set -u
crlf=
if [ "$1" = --crlf ]; then
    crlf=yes
    shift
fi
case=$1
shift
if [ -n "$crlf" ] && [ -f "$case/linux-only" ]; then
    echo "skipped: rests on a Linux mechanism"
    exit 77
fi
expected_console=$case/console
[ -n "$crlf" ] && [ -f "$case/console.windows" ] && expected_console=$case/console.windows
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
work=$base/work
console=$base/console
mkdir "$work"
fail=0

# Every entry of the folder but the data base and the report: the contents of files, the
# targets of links.
others() {
    (cd "$work" && find . -mindepth 1 ! -path ./paperdb.dat ! -path ./tallivox.dat | LC_ALL=C sort |
        while read -r entry; do
            if [ -L "$entry" ]; then
                echo "$entry -> $(readlink "$entry")"
            elif [ -d "$entry" ]; then
                echo "$entry/"
            else
                echo "$entry $(cksum <"$entry")"
            fi
        done)
}

[ -f "$case/paperdb.dat" ] && cp "$case/paperdb.dat" "$work/"
[ -f "$case/previous" ] && cp "$case/previous" "$work/tallivox.dat"
if [ -f "$case/setup" ]; then
    (cd "$work" && . "$case/setup") || { echo "setup failed"; exit 1; }
fi
others >"$base/before"
limit=unlimited
[ -f "$case/filesize" ] && limit=$(cat "$case/filesize")
redirect=
[ -f "$case/redirect" ] && redirect=$(cat "$case/redirect")
(cd "$work" && ulimit -f "$limit" && trap '' XFSZ &&
    eval 'exec "$@" </dev/null >"$console" 2>&1' "$redirect")
status=$?

if [ "$status" != "$(cat "$case/status")" ]; then
    echo "exit status $status, expected $(cat "$case/status")"
    fail=1
fi
if [ -n "$crlf" ]; then
    tr -d '\r' <"$console" >"$console.lf" && mv "$console.lf" "$console"
fi
if ! cmp -s "$console" "$expected_console"; then
    echo "console differs:"
    diff "$expected_console" "$console"
    fail=1
fi
if [ -f "$case/report" ]; then
    expected_report=$case/report
    if [ -n "$crlf" ]; then
        LC_ALL=C sed 's/$/\r/' "$case/report" >"$base/report"
        expected_report=$base/report
    fi
    if ! cmp -s "$work/tallivox.dat" "$expected_report"; then
        echo "report differs:"
        diff "$expected_report" "$work/tallivox.dat"
        fail=1
    fi
elif [ -f "$case/previous" ]; then
    if ! cmp -s "$work/tallivox.dat" "$case/previous"; then
        echo "the previous report was changed"
        fail=1
    fi
elif [ -f "$work/tallivox.dat" ]; then
    echo "a report was written"
    fail=1
fi
others >"$base/after"
if ! cmp -s "$base/before" "$base/after"; then
    echo "the folder changed beyond the report:"
    diff "$base/before" "$base/after"
    fail=1
fi
exit $fail
