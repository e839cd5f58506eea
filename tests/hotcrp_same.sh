#!/bin/sh
# The report of a generated HotCRP download read with --hotcrp is the --csv report of its
# records joined by tests/hotcrp_join.py, written from the rules, but for the two lines that
# name the data base.
#
#   hotcrp_same.sh PROGRAM [SEED [PAPERS]]
set -eu
program=$1
seed=${2:-7}
papers=${3:-3000}
tests=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/download" "$work/csv"
(cd "$work/download" && python3 "$tests/hotcrp_generate.py" "$seed" "$papers" &&
    python3 "$tests/hotcrp_join.py")
mv "$work/download/paperdb.csv" "$work/csv/"
(cd "$work/download" && "$program" --hotcrp </dev/null >/dev/null)
(cd "$work/csv" && "$program" --csv </dev/null >/dev/null)
# The lines that name the data base, as each run writes them, the banner's line filled to its
# frame.
named() {
    sed -e "s|created from $1 by *//\$|created from DATA BASE by //|" \
        -e "s/Submission Data Base $1\$/Submission Data Base DATA BASE/" "$2"
}
named 'the HotCRP download' "$work/download/tallivox.dat" >"$work/download.named"
named paperdb.csv "$work/csv/tallivox.dat" >"$work/csv.named"
if ! cmp -s "$work/csv.named" "$work/download.named"; then
    echo "the reports differ:"
    diff "$work/csv.named" "$work/download.named" | head -n 40
    exit 1
fi
records=$(grep -c . "$work/csv/paperdb.csv")
echo "the same report from the download and from its records joined apart ($((records - 1)) records)"
