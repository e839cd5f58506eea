#!/bin/sh
# The manual page passes mandoc's checks without a single message, its header names the
# program's version, and it describes every option that the program's usage text names.
#
#   manual.sh PAGE VERSION PROGRAM
set -u
. "$(dirname "$0")/tools.sh"
need mandoc
messages=$(mandoc -Tlint -W all "$1" 2>&1)
status=$?
if [ "$status" != 0 ] || [ -n "$messages" ]; then
    echo "$messages"
    exit 1
fi
header=$(grep "^\.TH " "$1")
case $header in
*"\"tallivox $2\" \"tallivox $2\"") ;;
*)
    echo "the header does not name tallivox $2: $header"
    exit 1
    ;;
esac
# An option is described where it heads an entry of the page's list (.TP, then the option).
described=$(grep -A1 '^\.TP' "$1" | grep -o '\\fB\\-[-a-z\\]*\\fR' |
    sed 's/\\fB//; s/\\fR//; s/\\-/-/g')
options=$("$3" --help | grep -o -- '^ *-[-a-z]*\(, --[a-z]*\)\?' | tr ',' '\n' | tr -d ' ')
[ -n "$options" ] || { echo "the usage text names no option"; exit 1; }
missing=
for option in $options; do
    echo "$described" | grep -qx -- "$option" || missing="$missing $option"
done
if [ -n "$missing" ]; then
    echo "the manual page describes no option$missing"
    exit 1
fi
