#!/bin/sh
# Writes a data base whose author grid has a cell of 12,000 authors beside cells of four
# digits, as a large conference has: 12,000 authors with one rejected paper, 4,500 with one
# accepted and one rejected, 1,049 with one accepted and 1,234 with two rejected.
#
#   wide-cells.sh FILE
set -u
awk 'function paper(author, outcome) {
        printf "p%d 5.0 0.5 %s UK Europe Theory %s No\n", ++p, author, outcome
    }
    BEGIN {
        for (i = 0; i < 12000; i++) paper("a" i, "No")
        for (i = 0; i < 4500; i++) { paper("b" i, "Yes"); paper("b" i, "No") }
        for (i = 0; i < 1049; i++) paper("c" i, "Yes")
        for (i = 0; i < 1234; i++) { paper("d" i, "No"); paper("d" i, "No") }
    }' >"$1"
