#!/bin/sh
# Writes the page of a data base and checks it: the validator finds neither error nor warning,
# and page_check.py finds the report's numbers in its tables, the check's findings in its
# checks, its charts, no script and no external address.
#
#   page.sh PROGRAM DATABASE
set -u
here=$(dirname "$0")
. "$here/tools.sh"
need tidy python3
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
page "$2"
tidy -errors -q "$work/tallivox.html" || {
    echo "tidy: the page is not valid"
    exit 1
}
python3 "$here/page_check.py" "$2" "$work/tallivox.dat" "$work/tallivox.html" "$work/check"
