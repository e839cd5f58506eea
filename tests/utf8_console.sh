#!/bin/sh
# Windows, under wine: on a console the values of the data base print as written, UTF-8, in the
# findings of a check, and a run's error on standard error stands between the start text and
# the wait on standard output.
# The program runs on a terminal of its own (script, of util-linux) in a UTF-8 locale, which
# wine's console writes to in UTF-8; the terminal's cursor controls, line ends and blanks are
# taken out of what it shows.
#
#   utf8_console.sh WINE PROGRAM
set -u
. "$(dirname "$0")/tools.sh"
need script timeout
wine=$1
program=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
fail=0

mkdir "$base/short" "$base/csv"
printf 'p1 5 0.5 a1 J\303\244pan Asia Learning Yes No\np2 5 0.5 a1 J\303\244pan Europe Learning No No\n' \
    >"$base/short/paperdb.dat"
printf 'paper,score\n' >"$base/csv/paperdb.csv"

# run FOLDER ARGS...: what the console shows of a run in FOLDER, in $base/shown.
run() {
    folder=$base/$1
    shift
    # Opened for reading and writing, the pipe has a writer until the shell ends.
    rm -f "$base/keys"
    mkfifo "$base/keys"
    exec 3<>"$base/keys"
    printf x >&3
    (cd "$folder" && LANG=C.UTF-8 timeout 60 script -qfec "'$wine' '$program' $*" /dev/null \
        <"$base/keys" >"$base/console" 2>&1)
    exec 3>&-
    sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$base/console" | tr -d '\r\n ' >"$base/shown"
}

# shows WHAT TEXT: the console showed TEXT, which holds no blank.
shows() {
    grep -qF "$2" "$base/shown" && return
    echo "$1: '$2' not on the console, which shows:"
    cat "$base/shown"
    echo
    fail=1
}

run short --check
shows "the check" "country'J$(printf '\303\244')pan'isinregion'Europe'"
shows "the findings' sum" "paperdb.dat:1findingand1notein2records"
run csv --csv
shows "an error before the wait" \
    "...tallivox:paperdb.csv:1:nocolumn'confidence'(thefirstrowhas:paper,score)Pressanykeytoexit."
exit $fail
