#!/bin/sh
# Windows, under wine: on a console the values of the data base print as written, UTF-8, in the
# findings of a check, and a run's error on standard error stands between the start text and
# the wait on standard output, as written.
# The program runs on a terminal of its own (script, of util-linux) in a UTF-8 locale, which
# wine's console writes to in UTF-8; the terminal's cursor controls are taken out.
#
#   utf8_console.sh WINE PROGRAM
set -u
. "$(dirname "$0")/tools.sh"
need script timeout
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
printf 'p1 5 0.5 a1 J\303\244pan Asia Learning Yes No\np2 5 0.5 a1 J\303\244pan Europe Learning No No\n' \
    >"$base/paperdb.dat"
printf 'paper,score\n' >"$base/paperdb.csv"
fail=0
# on_console WHAT EXPECTED ARGS...: the console shows EXPECTED, which holds no blank.
on_console() {
    what=$1
    expected=$2
    shift 2
    # Opened for reading and writing, the pipe has a writer until the shell ends.
    rm -f "$base/keys"
    mkfifo "$base/keys"
    exec 3<>"$base/keys"
    printf x >&3
    (cd "$base" && LANG=C.UTF-8 timeout 60 script -qfec "'$WINE' '$PROGRAM' $*" /dev/null \
        <"$base/keys" >"$base/console" 2>&1)
    exec 3>&-
    sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$base/console" | tr -d '\r\n ' >"$base/shown"
    grep -qF "$expected" "$base/shown" || {
        echo "$what: '$expected' not on the console, which shows:"
        cat "$base/shown"
        fail=1
    }
}
WINE=$1
PROGRAM=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
on_console "the check" "country'Jäpan'isinregion'Europe'" --check
on_console "the findings' sum" "paperdb.dat:2findingsin2records" --check
on_console "an error before the wait" \
    "...tallivox:paperdb.csv:1:nocolumn'confidence'Pressanykeytoexit." --csv
exit $fail
