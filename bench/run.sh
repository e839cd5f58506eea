#!/bin/sh
# Times tallivox end to end against `wc -w` on generated data bases of 3,000, 100,000 and
# 1,000,000 records, and prints the ratios of the speed and memory targets.
#
#   sh bench/run.sh [BUILD]     (BUILD defaults to build; needs hyperfine and GNU time)
set -eu
build=$(cd "${1:-build}" && pwd)
program=$build/tallivox
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Mean seconds of command $2 in the CSV export $1 of hyperfine.
mean() {
    awk -F, -v cmd="$2" '$1 == cmd { print $2 }' "$1"
}

for n in 3000 100000 1000000; do
    mkdir "$work/$n"
    "$build/bench/generate" 1 "$n" >"$work/$n/paperdb.dat"
    (cd "$work/$n" && hyperfine -N --warmup 2 --runs 10 --export-csv ../$n.csv "$program" \
        >/dev/null)
    # The yardstick splits the input into words the same way in every locale setting.
    (cd "$work/$n" && LC_ALL=C.UTF-8 hyperfine -N --warmup 2 --runs 10 --export-csv ../wc$n.csv \
        "wc -w paperdb.dat" >/dev/null)
done
size=$(wc -c <"$work/1000000/paperdb.dat")
peak=$(cd "$work/1000000" && /usr/bin/time -f %M "$program" </dev/null 2>&1 >/dev/null | tail -n 1)

for n in 3000 100000 1000000; do
    printf '%8d records: tallivox %.4f s, wc -w %.4f s\n' "$n" \
        "$(mean "$work/$n.csv" "$program")" "$(mean "$work/wc$n.csv" "wc -w paperdb.dat")"
done
awk -v t3="$(mean "$work/3000.csv" "$program")" -v w3="$(mean "$work/wc3000.csv" "wc -w paperdb.dat")" \
    -v t5="$(mean "$work/100000.csv" "$program")" \
    -v t6="$(mean "$work/1000000.csv" "$program")" -v w6="$(mean "$work/wc1000000.csv" "wc -w paperdb.dat")" \
    -v peak="$peak" -v size="$size" 'BEGIN {
    printf "1,000,000 records: tallivox / wc -w = %.2f (target at most 1.0)\n", t6 / w6
    printf "1,000,000 / 100,000 records: %.2f (target at most 12)\n", t6 / t5
    printf "3,000 records: tallivox / wc -w = %.2f (target at most 1.5)\n", t3 / w3
    printf "1,000,000 records: peak memory %.1f MB = %.2f x the input of %.1f MB (target at most 2.5)\n",
        peak / 1024, peak * 1024 / size, size / 1048576
}'

# The page: the 1,000,000-record run with and without --html, in one hyperfine call.
(cd "$work/1000000" && hyperfine -N --warmup 2 --runs 10 --export-csv ../html.csv "$program" \
    "$program --html" >/dev/null)
awk -v plain="$(mean "$work/html.csv" "$program")" -v page="$(mean "$work/html.csv" "$program --html")" 'BEGIN {
    printf "1,000,000 records: tallivox %.4f s, tallivox --html %.4f s, ratio %.3f (target at most 1.05)\n",
        plain, page, page / plain
}'
