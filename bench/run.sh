#!/bin/sh
# Times tallivox end to end on generated data bases of 3,000, 100,000 and 1,000,000 records.
#
# Two yardsticks are measured in the same run. One is `wc -w` on the same file. The other is
# the floor of the program's own I/O, build/bench/floor: in one process it reads the data base,
# writes a new file of the report's size, and renames it over the one that its run before left.
# The floor is timed at 1,000,000 and at 3,000 records, and at 1,000,000 records once more with
# the new file's space reserved first, as tallivox reserves it. The script prints the ratios of
# the speed and memory targets.
#
# Then, at 1,000,000 records, it compares with the plain run:
# - the run with --html;
# - on five processors, the run with --html beside two earlier editions of as many records,
#   against the run with --html alone;
# - the run with --csv, on the same records as paperdb.csv;
# - the check (--check);
# - on a data base with slips, the run with --html.
# It times the cost of a run's hint, the checks of its tables.
#
# Memory comes next. It finds the smallest bound of the address space (ulimit -v) under which
# the 1,000,000-record run still writes its report, on one processor and on all. It measures
# the page's memory at 1,000,000 records and on a hostile data base of 300,000 records with
# values of their own, and the check's at 1,000,000 records.
#
# Last, it compares the bytes per second of two reads of the same authors: an EasyChair export
# of 100,000 author rows read with --easychair, and its records joined as paperdb.csv read with
# --csv, on five processors and on one, with the peak memory of --easychair against the
# export's size; and the same at 5,000,000 author rows with brief abstracts, with the peaks.
#
# And those of a HotCRP download of about 100,000 records read with --hotcrp against its
# records joined as paperdb.csv, on five processors and on one, with the peak memory of
# --hotcrp against the download's size.
#
# The processors are those the script may run on, so that on a shared machine
# `taskset -c 2-9 sh bench/run.sh` keeps it to a set of them; the runs on two and on one
# processor take the first of that set.
#
#   sh bench/run.sh [BUILD]     (BUILD defaults to build; needs hyperfine, GNU time, taskset)
set -eu
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
program=$build/tallivox
floor=$build/bench/floor
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The processors allowed, one a line, and a taskset mask of the first $1 of them: hyperfine's
# CSV keeps no comma, so the mask stands for a list.
cpus() {
    taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' |
        awk -F- '{ for (c = $1; c <= ($2 == "" ? $1 : $2); c++) print c }'
}
mask() {
    cpus | head -n "$1" | awk '{ m += 2 ^ $1 } END { printf "0x%x\n", m }'
}
list() {
    cpus | head -n "$1" | paste -sd, -
}
five=$(mask 5)
two=$(mask 2)
one=$(mask 1)

# Mean seconds in the CSV export $1 of hyperfine: of its command $2, or of its one command.
mean() {
    awk -F, -v cmd="${2:-}" 'NR > 1 && (cmd == "" || $1 == cmd) { print $2; exit }' "$1"
}

# Times $3... in folder $1 into $work/$2.csv; the yardstick splits the input into words the
# same way in every locale setting.
timed() {
    dir=$1 name=$2
    shift 2
    (cd "$dir" && LC_ALL=C.UTF-8 hyperfine -N --warmup 3 --runs 15 --export-csv "$work/$name.csv" \
        "$*" >/dev/null 2>&1)
}

for n in 3000 100000 1000000; do
    mkdir "$work/$n"
    "$build/bench/generate" 1 "$n" >"$work/$n/paperdb.dat"
done
"$build/bench/generate" --csv 1 1000000 >"$work/1000000/paperdb.csv"
big=$work/1000000
size=$(wc -c <"$big/paperdb.dat")
timed "$work/3000" t3k "$program"
timed "$work/3000" floor3k "$floor" paperdb.dat "$(wc -c <"$work/3000/tallivox.dat")" floor.dat
timed "$work/100000" t100k "$program"
timed "$big" tall "$program"
timed "$big" wall wc -w paperdb.dat
report=$(wc -c <"$big/tallivox.dat")
timed "$big" floor "$floor" paperdb.dat "$report" floor.dat
timed "$big" reserved "$floor" --reserve paperdb.dat "$report" floor.dat
timed "$big" ttwo taskset "$two" "$program"
timed "$big" wtwo taskset "$two" wc -w paperdb.dat
timed "$big" tone taskset "$one" "$program"
timed "$big" wone taskset "$one" wc -w paperdb.dat
peak=$(cd "$big" && /usr/bin/time -f %M "$program" </dev/null 2>&1 >/dev/null | tail -n 1)

row() {
    printf '%-40s %9.4f s %9.4f s %6.2f   %s\n' "$1" "$2" "$3" "$(echo "$2 $3" | awk '{ print $1 / $2 }')" "$4"
}
echo "$(cpus | wc -l) processors ($(list 999)); times are means of 15 runs"
printf '%-40s %11s %11s %6s   %s\n' case tallivox yardstick ratio target
row "1,000,000 records, all / the floor" "$(mean "$work/tall.csv")" "$(mean "$work/floor.csv")" "at most 1.3"
row "1,000,000 records, all / floor --reserve" "$(mean "$work/tall.csv")" "$(mean "$work/reserved.csv")" "none"
row "1,000,000 records, all / wc -w" "$(mean "$work/tall.csv")" "$(mean "$work/wall.csv")" "none"
row "1,000,000 records, -c $(list 2) / wc -w" "$(mean "$work/ttwo.csv")" "$(mean "$work/wtwo.csv")" "at most 1.3"
row "1,000,000 records, -c $(list 1) / wc -w" "$(mean "$work/tone.csv")" "$(mean "$work/wone.csv")" "at most 2.0"
row "3,000 records, all / the floor" "$(mean "$work/t3k.csv")" "$(mean "$work/floor3k.csv")" "at most 1.3"
awk -v floor="$(mean "$work/floor.csv")" -v floor3k="$(mean "$work/floor3k.csv")" \
    -v t5="$(mean "$work/t100k.csv")" \
    -v t6="$(mean "$work/tall.csv")" -v peak="$peak" -v size="$size" -v report="$report" 'BEGIN {
    printf "the floor: %.4f s at 1,000,000 records (the report'"'"'s %.1f MB), %.4f s at 3,000\n",
        floor, report / 1048576, floor3k
    printf "peak memory: %.1f MB = %.2f x the input of %.1f MB (target at most 1.6)\n",
        peak / 1024, peak * 1024 / size, size / 1048576
    printf "1,000,000 / 100,000 records in time: %.2f (target at most 11)\n", t6 / t5
}'

# The page: the 1,000,000-record run with and without --html, in one hyperfine call.
(cd "$work/1000000" && hyperfine -N --warmup 2 --runs 10 --export-csv ../html.csv "$program" \
    "$program --html" >/dev/null)
awk -v plain="$(mean "$work/html.csv" "$program")" -v page="$(mean "$work/html.csv" "$program --html")" 'BEGIN {
    printf "1,000,000 records: tallivox %.4f s, tallivox --html %.4f s, ratio %.3f (target at most 1.05)\n",
        plain, page, page / plain
}'

# Earlier editions: the 1,000,000-record run with --html beside two earlier editions of as
# many records each, against the run with --html alone, on five processors, in one hyperfine
# call.
for edition in 2 3; do
    mkdir "$work/edition$edition"
    "$build/bench/generate" "$edition" 1000000 >"$work/edition$edition/paperdb.dat"
done
alone="taskset $five $program --html"
beside="$alone --previous ../edition2 --previous ../edition3"
(cd "$big" && hyperfine -N --warmup 2 --runs 10 --export-csv ../years.csv "$alone" "$beside" >/dev/null)
awk -v alone="$(mean "$work/years.csv" "$alone")" -v beside="$(mean "$work/years.csv" "$beside")" 'BEGIN {
    printf "1,000,000 records on 5 processors: --html %.4f s, with two earlier editions of as many %.4f s, ratio %.2f (target at most 2.5)\n",
        alone, beside, beside / alone
}'

# The same records as CSV: the 1,000,000-record run with and without --csv, in one hyperfine call.
(cd "$work/1000000" && hyperfine -N --warmup 2 --runs 10 --export-csv ../csv.csv "$program" \
    "$program --csv" >/dev/null 2>&1)
awk -v plain="$(mean "$work/csv.csv" "$program")" -v csv="$(mean "$work/csv.csv" "$program --csv")" 'BEGIN {
    printf "1,000,000 records: tallivox %.4f s, tallivox --csv %.4f s, ratio %.3f (target at most 1.5)\n",
        plain, csv, csv / plain
}'

# The checks: the 1,000,000-record run with and without --check, in one hyperfine call; and
# with and without --html on the same records with slips for the page's checks to find, a
# lower-case outcome every 1,000th line and a value missing every 100,000th, whose shift lasts
# to the next comment.
(cd "$work/1000000" && hyperfine -N --warmup 2 --runs 10 --export-csv ../check.csv "$program" \
    "$program --check" >/dev/null)
awk -v plain="$(mean "$work/check.csv" "$program")" -v check="$(mean "$work/check.csv" "$program --check")" 'BEGIN {
    printf "1,000,000 records: tallivox %.4f s, tallivox --check %.4f s, ratio %.3f (target at most 1)\n",
        plain, check, check / plain
}'
mkdir "$work/slips"
awk 'NR % 1000 == 500 { sub(/ No /, " no ") } NR % 100000 == 7 { sub(/ [^ ]*$/, "") } { print }' \
    "$big/paperdb.dat" >"$work/slips/paperdb.dat"
(cd "$work/slips" && hyperfine -N --warmup 2 --runs 10 --export-csv ../slips.csv "$program" \
    "$program --html" >/dev/null)
awk -v plain="$(mean "$work/slips.csv" "$program")" -v page="$(mean "$work/slips.csv" "$program --html")" \
    -v found="$(cd "$work/slips" && "$program" --check | tail -n 1)" 'BEGIN {
    printf "1,000,000 records with slips (%s): tallivox %.4f s, tallivox --html %.4f s, ratio %.3f (target at most 1.05)\n",
        found, plain, page, page / plain
}'

# The hint of a plain run: the checks of its tables, timed by the microbenchmark at 1,000,000
# records on every processor and on one, against the run's time on as many; on all of them
# the checks run beside the report's writing, so the share is what they could cost at most.
if [ -x "$build/bench/micro" ]; then
    "$build/bench/micro" --benchmark_filter='^Hint/1000000/' --benchmark_repetitions=5 \
        --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null >"$work/hint.csv"
    hint() {
        awk -F, -v name="\"Hint/1000000/$1_median\"" '$1 == name { print $3 / 1000 }' "$work/hint.csv"
    }
    awk -v all="$(hint 0)" -v one="$(hint 1)" \
        -v tall="$(mean "$work/tall.csv")" -v tone="$(mean "$work/tone.csv")" 'BEGIN {
        printf "the hint at 1,000,000 records: %.4f s = %.1f %% of the run on all processors, %.4f s = %.1f %% on one (target at most 5 %%)\n",
            all, 100 * all / tall, one, 100 * one / tone
    }'
else
    echo "the hint: no microbenchmarks (libbenchmark-dev) to time it"
fi

# The smallest ulimit -v, in KB and to within 1,000, under which the run in folder $1
# succeeds, with taskset arguments $2... if any: a bisection between bounds that fail and
# succeed.
least_address_space() {
    dir=$1
    shift
    low=10000 high=4000000
    while [ $((high - low)) -gt 1000 ]; do
        mid=$(((low + high) / 2))
        if (cd "$dir" && ulimit -v "$mid" && "$@" "$program" </dev/null >/dev/null 2>&1); then
            high=$mid
        else
            low=$mid
        fi
    done
    echo "$high"
}
echo "1,000,000 records: the smallest ulimit -v that writes the report:" \
    "$(least_address_space "$big" taskset "$one") KB on one processor," \
    "$(least_address_space "$big") KB on all $(cpus | wc -l)"

# peak DIR ARGS...: tallivox's peak memory in KB, run in DIR.
peak() {
    dir=$1
    shift
    (cd "$dir" && /usr/bin/time -f %M "$program" "$@" </dev/null 2>&1 >/dev/null | tail -n 1)
}
mkdir "$work/hostile"
sh "$here/../tests/hostile.sh" 300000 "$work/hostile/paperdb.dat"
awk -v plain="$(peak "$big")" -v page="$(peak "$big" --html)" \
    -v hplain="$(peak "$work/hostile")" -v hpage="$(peak "$work/hostile" --html)" \
    -v hsize="$(wc -c <"$work/hostile/tallivox.html")" 'BEGIN {
    printf "peak memory at 1,000,000 records: tallivox %.1f MB, tallivox --html %.1f MB, ratio %.3f (target at most 1.2)\n",
        plain / 1024, page / 1024, page / plain
    printf "300,000 distinct values: page %.2f MB (target at most 10), peak memory ratio %.3f (target at most 1.2)\n",
        hsize / 1048576, hpage / hplain
}'
awk -v plain="$(peak "$big")" -v check="$(peak "$big" --check)" 'BEGIN {
    printf "peak memory at 1,000,000 records: tallivox %.1f MB, tallivox --check %.1f MB (target at most the same)\n",
        plain / 1024, check / 1024
}'

# An EasyChair export of 100,000 author rows with abstracts of about 1,000 characters, so that
# submission.csv is its largest file, against the same records joined as paperdb.csv, on five
# processors and on one: each run reads all its input, so the speed is the bytes of its files
# over its time. Then the peak memory of --easychair against the export's size.
mkdir "$work/export" "$work/joined"
(cd "$work/export" && "$build/bench/generate" --easychair 1 100000)
mv "$work/export/paperdb.csv" "$work/joined/"
for p in five one; do
    eval "m=\$$p"
    timed "$work/export" "easychair$p" taskset "$m" "$program" --easychair
    timed "$work/joined" "joined$p" taskset "$m" "$program" --csv
done
exportsize=$(cat "$work/export/"*.csv | wc -c)
joinedsize=$(wc -c <"$work/joined/paperdb.csv")
for p in five one; do
    awk -v export="$(mean "$work/easychair$p.csv")" -v joined="$(mean "$work/joined$p.csv")" \
        -v exportsize="$exportsize" -v joinedsize="$joinedsize" -v on="$([ $p = five ] && echo 5 processors || echo 1 processor)" 'BEGIN {
        e = exportsize / 1048576 / export
        j = joinedsize / 1048576 / joined
        printf "100,000 author rows, on %s: --easychair %.4f s for %.1f MB (%.1f MB/s), --csv %.4f s for %.1f MB (%.1f MB/s), ratio %.2f (target at least 1)\n",
            on, export, exportsize / 1048576, e, joined, joinedsize / 1048576, j, e / j
    }'
done
awk -v peak="$(peak "$work/export" --easychair)" -v size="$exportsize" 'BEGIN {
    printf "100,000 author rows: --easychair peak memory %.1f MB, %.2f times the export of %.1f MB (target at most 1.6)\n",
        peak / 1024, peak * 1024 / size, size / 1048576
}'
rm -rf "$work/export" "$work/joined"

# An export of 5,000,000 author rows whose abstracts are a line each, so that the author rows
# and their join weigh most, against the same records as paperdb.csv: one run of each, on five
# processors and on one, its time and peak memory.
mkdir "$work/huge" "$work/hugejoined"
(cd "$work/huge" && "$build/bench/generate" --easychair-brief 1 5000000)
mv "$work/huge/paperdb.csv" "$work/hugejoined/"
hugesize=$(cat "$work/huge/"*.csv | wc -c)
hugejoinedsize=$(wc -c <"$work/hugejoined/paperdb.csv")
# once DIR MASK ARGS...: seconds and peak KB of one run of tallivox in DIR on MASK.
once() {
    dir=$1 m=$2
    shift 2
    (cd "$dir" && /usr/bin/time -f "%e %M" taskset "$m" "$program" "$@" </dev/null 2>&1 \
        >/dev/null | tail -n 1)
}
for p in five one; do
    eval "m=\$$p"
    awk -v e="$(once "$work/huge" "$m" --easychair)" -v j="$(once "$work/hugejoined" "$m" --csv)" \
        -v size="$hugesize" -v jsize="$hugejoinedsize" -v on="$([ $p = five ] && echo 5 processors || echo 1 processor)" 'BEGIN {
        split(e, es, " ")
        split(j, js, " ")
        printf "5,000,000 author rows, on %s: --easychair %.2f s for %.1f MB (%.1f MB/s), peak %.1f MB (%.2f x); --csv %.2f s for %.1f MB (%.1f MB/s), peak %.1f MB; time ratio %.1f (target about 1)\n",
            on, es[1], size / 1048576, size / 1048576 / es[1], es[2] / 1024, es[2] * 1024 / size,
            js[1], jsize / 1048576, jsize / 1048576 / js[1], js[2] / 1024, es[1] / js[1]
    }'
done
rm -rf "$work/huge" "$work/hugejoined"

# A HotCRP download of 40,000 papers, about 100,000 records, written by the tests' generator,
# against the same records joined by the tests' join as paperdb.csv, on five processors and on
# one: each run reads all its input, so the speed is the bytes of its files over its time.
mkdir "$work/hotcrp" "$work/hotcrpjoined"
(cd "$work/hotcrp" && python3 "$here/../tests/hotcrp_generate.py" 1 40000 &&
    python3 "$here/../tests/hotcrp_join.py")
mv "$work/hotcrp/paperdb.csv" "$work/hotcrpjoined/"
for p in five one; do
    eval "m=\$$p"
    timed "$work/hotcrp" "hotcrp$p" taskset "$m" "$program" --hotcrp
    timed "$work/hotcrpjoined" "hotcrpjoined$p" taskset "$m" "$program" --csv
done
hotcrpsize=$(cat "$work/hotcrp/"*data.json "$work/hotcrp/"*.csv | wc -c)
awk -v h5="$(mean "$work/hotcrpfive.csv")" -v j5="$(mean "$work/hotcrpjoinedfive.csv")" \
    -v h1="$(mean "$work/hotcrpone.csv")" -v j1="$(mean "$work/hotcrpjoinedone.csv")" \
    -v size="$hotcrpsize" -v joinedsize="$(wc -c <"$work/hotcrpjoined/paperdb.csv")" \
    -v peak="$(peak "$work/hotcrp" --hotcrp)" 'BEGIN {
    mb = size / 1048576
    jmb = joinedsize / 1048576
    printf "HotCRP download of %.1f MB, on 5 processors: --hotcrp %.4f s (%.1f MB/s), --csv %.4f s for %.1f MB (%.1f MB/s), ratio %.2f (target at least 1)\n",
        mb, h5, mb / h5, j5, jmb, jmb / j5, (mb / h5) / (jmb / j5)
    printf "HotCRP download of %.1f MB, on 1 processor: --hotcrp %.4f s (%.1f MB/s), --csv %.4f s for %.1f MB (%.1f MB/s), ratio %.2f (target at least 1)\n",
        mb, h1, mb / h1, j1, jmb, jmb / j1, (mb / h1) / (jmb / j1)
    printf "HotCRP download of %.1f MB: --hotcrp peak memory %.1f MB, %.2f times the download (target at most 1.6)\n",
        mb, peak / 1024, peak * 1024 / size
}'
