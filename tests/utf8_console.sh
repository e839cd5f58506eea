#!/bin/sh
# Windows, under wine: on a console the values of the data base print as written, UTF-8, in the
# findings of a check, the bidirectional controls escaped, and a run's error on standard error
# stands between the start text and the wait on standard output.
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

mkdir "$base/short" "$base/csv" "$base/bidi"
printf 'p1 5 0.5 a1 J\303\244pan Asia Learning Yes No\np2 5 0.5 a1 J\303\244pan Europe Learning No No\n' \
    >"$base/short/paperdb.dat"
# Each of the bidirectional controls, U+061C, U+200E, U+200F, U+202A to U+202E and U+2066 to
# U+2069, in a value of the accepted column.
printf 'p1 5 0.5 a1 UK Europe Learning \330\234N\342\200\216o\342\200\217\342\200\252 No
p2 5 0.5 a2 UK Europe Learning \342\200\253N\342\200\254o\342\200\255\342\200\256 No
p3 5 0.5 a3 UK Europe Learning \342\201\246N\342\201\247o\342\201\250\342\201\251 No
' >"$base/bidi/paperdb.dat"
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
run bidi --check
shows "U+061C, U+200E, U+200F, U+202A" \
    "paperdb.dat:1:acceptedis'\xD8\x9CN\xE2\x80\x8Eo\xE2\x80\x8F\xE2\x80\xAA'"
shows "U+202B to U+202E" \
    "paperdb.dat:2:acceptedis'\xE2\x80\xABN\xE2\x80\xACo\xE2\x80\xAD\xE2\x80\xAE'"
shows "U+2066 to U+2069" \
    "paperdb.dat:3:acceptedis'\xE2\x81\xA6N\xE2\x81\xA7o\xE2\x81\xA8\xE2\x81\xA9'"
run csv --csv
shows "an error before the wait" \
    "...tallivox:paperdb.csv:1:nocolumn'confidence'(thefirstrowhas:paper,score)Pressanykeytoexit."
exit $fail
