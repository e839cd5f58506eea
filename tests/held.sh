#!/bin/sh
# Windows, under wine: an output that another program holds open, sharing only its reading as
# some viewers and editors do, can be neither moved nor replaced. A run with --html while the
# page or the report is so held fails with the reason and leaves both previous files as they
# were and nothing behind; held open, the data base changes nothing.
#
#   held.sh WINE HOLD PROGRAM SAMPLE
#
# HOLD is the helper hold.exe (tests/hold.cpp), PROGRAM tallivox.exe.
set -u
wine=$1
hold=$2
sample=$4
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
# Services that wine starts may outlive the test; they must not hold its output open.
"$wine" winepath -w "$3" </dev/null >"$base/program" 2>/dev/null
program=$(tr -d '\r' <"$base/program")
fail=0
start="Reading paperdb.dat and writing statistic to tallivox.dat and tallivox.html ... "

problem() {
    echo "$*"
    fail=1
}

# Runs the program with --html in a fresh folder holding the previous files while $1 is held.
held() {
    dir=$(mktemp -d "$base/run.XXXXXX")
    cp "$sample" "$dir/paperdb.dat"
    printf 'previous report\r\n' >"$dir/tallivox.dat"
    printf 'previous page\r\n' >"$dir/tallivox.html"
    (cd "$dir" && "$wine" "$hold" "$1" "$program" --html </dev/null >"$base/output" 2>&1)
    status=$?
    tr -d '\r' <"$base/output" >"$base/console"
}

for file in tallivox.html tallivox.dat; do
    held "$file"
    [ "$status" = 1 ] || problem "$file held: status $status"
    [ "$(cat "$base/console")" = "${start}tallivox: $file: Permission denied
Press any key to exit." ] || problem "$file held: $(cat "$base/console")"
    [ "$(tr -d '\r' <"$dir/tallivox.dat")" = "previous report" ] || problem "$file held: report replaced"
    [ "$(tr -d '\r' <"$dir/tallivox.html")" = "previous page" ] || problem "$file held: page replaced"
    left=$(ls -A "$dir" | grep -v -x -e paperdb.dat -e tallivox.dat -e tallivox.html)
    [ -z "$left" ] || problem "$file held: left behind: $left"
done

held paperdb.dat
[ "$status" = 0 ] || problem "paperdb.dat held: status $status: $(cat "$base/console")"
[ "$(cat "$base/console")" = "${start}done. Press any key to exit." ] ||
    problem "paperdb.dat held: $(cat "$base/console")"
grep -q "Conference Paper Submission Statistics" "$dir/tallivox.dat" ||
    problem "paperdb.dat held: no report"
grep -q "<html" "$dir/tallivox.html" || problem "paperdb.dat held: no page"
exit $fail
