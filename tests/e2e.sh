#!/bin/sh
# Runs one end-to-end case: the program in a fresh folder with empty standard input.
#
#   e2e.sh [--crlf] CASE COMMAND...
#
# With --crlf the program is a Windows one: the report and the page must end every line in
# CR LF, and the console is compared with its carriage returns taken out.
#
# A case folder holds:
#   paperdb.dat  the data base (absent: the sample, examples/paperdb.dat)
#   no-data-base present where the run starts with no data base at all
#   paperdb.csv  the data base as CSV, read with --csv (absent: there is none)
#   files/       further input files, such as a conference system's export, copied into the
#                fresh folder as they are (optional)
#   args         the program's arguments, one a line (optional)
#   previous     an earlier tallivox.dat, put in the folder before the run (optional)
#   previous-page  an earlier tallivox.html, put in the folder before the run (optional)
#   setup        shell commands run in the fresh folder first, with the case's folder in $case
#                (optional)
#   filesize     a file-size limit for the run, in blocks of ulimit -f, past which writes
#                fail (optional)
#   redirect     redirections of the standard streams applied last, e.g. >&- (optional)
#   report       the tallivox.dat that the run must write; absent, the run must leave the
#                previous one as it was, or make none
#   page         the tallivox.html that the run must write; absent, the same as for report
#   console      the expected standard output and standard error, in the order written
#   console.windows  the same, where the system's reason for a failure differs on Windows
#   linux-only   present where the case rests on a Linux mechanism (/proc, /dev/full, ...)
#   status       the expected exit status
#   pending      present where the program does not do yet what the case tests: the case is
#                left out of the tests
# Afterwards the folder holds the data bases, tallivox.dat, tallivox.html where the arguments
# hold --html or there was a previous page, and what setup made there, unchanged: the program
# may replace the report and the page and nothing else, and leaves nothing behind.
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

# Every entry of the folder but the data base, the report and the page: the contents of
# files, the targets of links.
others() {
    (cd "$work" && find . -mindepth 1 ! -path ./paperdb.dat ! -path ./paperdb.csv \
        ! -path ./tallivox.dat ! -path ./tallivox.html | LC_ALL=C sort |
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

sample=$(dirname "$0")/../examples/paperdb.dat
if [ -f "$case/paperdb.dat" ]; then
    cp "$case/paperdb.dat" "$work/"
elif [ ! -f "$case/no-data-base" ]; then
    cp "$sample" "$work/"
fi
[ -f "$case/paperdb.csv" ] && cp "$case/paperdb.csv" "$work/"
[ -d "$case/files" ] && cp -R "$case/files/." "$work/"
[ -f "$case/previous" ] && cp "$case/previous" "$work/tallivox.dat"
[ -f "$case/previous-page" ] && cp "$case/previous-page" "$work/tallivox.html"
if [ -f "$case/args" ]; then
    while IFS= read -r arg; do
        set -- "$@" "$arg"
    done <"$case/args"
fi
if [ -f "$case/setup" ]; then
    (cd "$work" && . "$case/setup") || { echo "setup failed"; exit 1; }
fi
others >"$base/before"
limit=unlimited
[ -f "$case/filesize" ] && limit=$(cat "$case/filesize")
redirect=
[ -f "$case/redirect" ] && redirect=$(cat "$case/redirect")
# The Linux program ignores SIGXFSZ itself, so that a write past the limit fails; wine, which
# runs the Windows one, must be started so.
(cd "$work" && ulimit -f "$limit" && { [ -z "$crlf" ] || trap '' XFSZ; } &&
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
# compare OUTPUT EXPECTED PREVIOUS NAME: the output file must be the expected one if there is
# one, else the previous one as it was, else absent.
compare() {
    if [ -f "$2" ]; then
        expected=$2
        if [ -n "$crlf" ]; then
            LC_ALL=C sed 's/$/\r/' "$2" >"$base/expected"
            expected=$base/expected
        fi
        if ! cmp -s "$1" "$expected"; then
            echo "$4 differs:"
            diff "$expected" "$1"
            fail=1
        fi
    elif [ -f "$3" ]; then
        if ! cmp -s "$1" "$3"; then
            echo "the previous $4 was changed"
            fail=1
        fi
    elif [ -f "$1" ]; then
        echo "a $4 was written"
        fail=1
    fi
}
compare "$work/tallivox.dat" "$case/report" "$case/previous" report
compare "$work/tallivox.html" "$case/page" "$case/previous-page" page
others >"$base/after"
if ! cmp -s "$base/before" "$base/after"; then
    echo "the folder changed beyond the report and the page:"
    diff "$base/before" "$base/after"
    fail=1
fi
exit $fail
