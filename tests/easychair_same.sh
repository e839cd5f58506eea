#!/bin/sh
# The report of a generated conference system's export read with --easychair is the --csv
# report of the same records joined as paperdb.csv, but for the two lines that name the data
# base.
#
#   easychair_same.sh PROGRAM GENERATE [ROWS]
set -eu
program=$1
generate=$2
rows=${3:-20000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/export" "$work/csv"
(cd "$work/export" && "$generate" --easychair 7 "$rows")
mv "$work/export/paperdb.csv" "$work/csv/"
(cd "$work/export" && "$program" --easychair </dev/null >/dev/null)
(cd "$work/csv" && "$program" --csv </dev/null >/dev/null)
# The lines that name the data base, as each run writes them, the banner's line filled to its
# frame.
named() {
    sed -e "s|created from $1 by *//\$|created from DATA BASE by //|" \
        -e "s/Submission Data Base $1\$/Submission Data Base DATA BASE/" "$2"
}
named 'the EasyChair export' "$work/export/tallivox.dat" >"$work/export.named"
named paperdb.csv "$work/csv/tallivox.dat" >"$work/csv.named"
if ! cmp -s "$work/csv.named" "$work/export.named"; then
    echo "the reports differ:"
    diff "$work/csv.named" "$work/export.named" | head -n 40
    exit 1
fi
records=$(grep -c . "$work/csv/paperdb.csv")
echo "the same report from the export and from paperdb.csv ($((records - 1)) records)"
