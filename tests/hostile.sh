#!/bin/sh
# Writes a hostile data base of N records, each with a paper, an author, a country, a region
# and a field of its own, as when a stray token shifts the columns of a large export.
#
#   hostile.sh N FILE
set -u
awk -v n="$1" 'BEGIN {
    for (i = 1; i <= n; i++)
        printf "p%d 5.0 0.5 a%d c%d r%d f%d %s No\n", i, i, i, i, i, i % 4 == 0 ? "Yes" : "No"
}' >"$2"
