#!/bin/sh
# The manual page passes mandoc's checks without a single message, and its header names the
# program's version.
#
#   manual.sh PAGE VERSION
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
