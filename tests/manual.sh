#!/bin/sh
# The manual page passes mandoc's checks without a single message.
#
#   manual.sh PAGE
set -u
. "$(dirname "$0")/tools.sh"
need mandoc
messages=$(mandoc -Tlint -W all "$1" 2>&1)
status=$?
if [ "$status" != 0 ] || [ -n "$messages" ]; then
    echo "$messages"
    exit 1
fi
