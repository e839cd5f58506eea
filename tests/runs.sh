#!/bin/sh
# Checks that need several runs of the program, another user, a signal or an injected fault,
# each in fresh folders:
#
#   runs.sh CHECK SAMPLE PROGRAM [SHIM [GENERATE]]
#
# SAMPLE is the sample data base (as CSV for csv-no-memory), SHIM the fault shim
# (tests/fault.cpp) and GENERATE the data base generator of the benchmarks. The checks:
#   concurrent     runs eight at a time in one folder, round after round, and with --html
#   paired-outputs  two runs with --html in one folder, one placing its files while the other
#                  is paused by the shim amid its own: a signal meanwhile, and a wait that ends
#   shared-folder  a user's run in a sticky folder where another user left a link and a
#                  temporary file, one with --html where the page is another user's, and one
#                  with --html in a folder that the user may write but not read, so that it
#                  cannot be locked (needs root, to be both users)
#   refused-renames  with --html, each rename of the outputs refused in turn, and a previous
#                  page that cannot be put back
#   signals        SIGINT, SIGTERM and SIGHUP while the report is written
#   no-memory      each allocation of a run failing in turn, with the data base a file and
#                  a pipe, and of a run with --html and of a check
#   csv-no-memory  the same with --csv, for a file
#   names-taken    temporary names that turn out to be taken
#   mode           the report's mode follows the umask
#   one-key        the wait for a key takes one byte of a pipe
#   start-text     the start text is out before the data base is read
#   address-space  a data base that takes every processor, under ulimit -v 400000
#   closed-pipe    standard output a pipe whose reader has gone
#   rewritten      the data base rewritten in place, to the same size and records, before each
#                  read of a check, of a run with --html and of a plain run in turn, of both
#                  formats; a large one with a line moved, two pairs of words that trade
#                  places, an export's author.csv during a check; and a data base that other
#                  processes read meanwhile, which changes nothing
#   reserve-refused  the disk space of a large report not reserved, on a file system that has
#                  no reservations, and where a reservation fails after reserving some
set -u
check=$1
sample=$2
program=$3
shim=${4:-}
generate=${5:-}
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
fail=0
# The data base and the options of the runs that read it.
db=paperdb.dat
options=
if [ "$check" = csv-no-memory ]; then
    db=paperdb.csv
    options=--csv
fi
start="Reading $db and writing statistic to tallivox.dat ... "
start_with_page="Reading $db and writing statistic to tallivox.dat and tallivox.html ... "
done_line="${start}done. Press any key to exit."

# A new folder holding the data base $1, or the sample.
fresh() {
    folder=$(mktemp -d "$base/run.XXXXXX")
    cp "${1:-$sample}" "$folder/$db"
    echo "$folder"
}

problem() {
    echo "$*"
    fail=1
}

# The folder $1 must hold nothing but the data base and the report.
clean() {
    left=$(ls -A "$1" | grep -v -x -e "$db" -e tallivox.dat)
    [ -z "$left" ] || problem "left behind in $1: $left"
}

# The report of a plain run on the data base $1.
reference() {
    dir=$(fresh "$1")
    (cd "$dir" && "$program" $options </dev/null >/dev/null 2>&1)
    cp "$dir/tallivox.dat" "$base/$2"
}

# Rounds of eight runs at once, without and then with --html, whose previous pages the runs
# move aside in turn: each says done, and the report and the page are whole, with nothing
# left beside them.
concurrent() {
    "$generate" 3 20000 >"$base/db"
    reference "$base/db" expected
    page_dir=$(fresh "$base/db")
    (cd "$page_dir" && "$program" --html </dev/null >/dev/null)
    dir=$(fresh "$base/db")
    for round in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15; do
        args=
        line=$done_line
        if [ "$round" -gt 10 ]; then
            args=--html
            line="${start_with_page}done. Press any key to exit."
        fi
        for i in 1 2 3 4 5 6 7 8; do
            (cd "$dir" && "$program" $args </dev/null >"$base/console$i" 2>&1; echo $? >"$base/status$i") &
        done
        wait
        for i in 1 2 3 4 5 6 7 8; do
            [ "$(cat "$base/status$i")" = 0 ] || problem "round $round, run $i: status $(cat "$base/status$i")"
            [ "$(cat "$base/console$i")" = "$line" ] ||
                problem "round $round, run $i: $(cat "$base/console$i")"
        done
        cmp -s "$dir/tallivox.dat" "$base/expected" || problem "round $round: the report is not whole"
        if [ -n "$args" ]; then
            cmp -s "$dir/tallivox.html" "$page_dir/tallivox.html" ||
                problem "round $round: the page is not whole"
            rm "$dir/tallivox.html"
        fi
        clean "$dir"
    done
}

# The report and the page of a run with --html on the data base $1, as $base/$2.dat and .html.
pair() {
    dir=$(fresh "$1")
    (cd "$dir" && "$program" --html </dev/null >/dev/null 2>&1)
    cp "$dir/tallivox.dat" "$base/$2.dat"
    cp "$dir/tallivox.html" "$base/$2.html"
}

# Starts a run with --html on the sample in a fresh folder with previous files, which the shim
# pauses right after it has put its page in place, before its report; returns once it waits,
# with the other data base put in the folder. The run's pid is $first, its status goes to
# $base/status-first. A run that ends without its pause opens the pipe itself, so that the
# check fails instead of waiting for it.
start_paused() {
    dir=$(fresh)
    echo "previous report" >"$dir/tallivox.dat"
    echo "previous page" >"$dir/tallivox.html"
    rm -f "$base/meet" "$base/status-first"
    mkfifo "$base/meet"
    (
        cd "$dir" && env LD_PRELOAD="$shim" TALLIVOX_PAUSE="tallivox.html,$base/meet" "$program" \
            --html </dev/null >"$base/console-first" 2>&1
        echo $? >"$base/status-first"
        : <>"$base/meet"
    ) &
    first=$!
    : <"$base/meet"
    if [ -e "$base/status-first" ]; then
        problem "the first run ended without its pause: $(cat "$base/console-first")"
        exit 1
    fi
    cp "$base/other" "$dir/new.dat"
    mv "$dir/new.dat" "$dir/paperdb.dat"
}

# Runs the program with --html in the paused run's folder, on the other data base, with the
# environment $@; its status is $status.
second() {
    (cd "$dir" && env LD_PRELOAD="$shim" "$@" "$program" --html </dev/null >"$base/console" 2>&1) \
        2>/dev/null
    status=$?
}

# $1 must be the report and the page of the folder, for the case $2.
holds() {
    cmp -s "$dir/tallivox.dat" "$base/$1.dat" || problem "$2: the report is not the $1 run's"
    cmp -s "$dir/tallivox.html" "$base/$1.html" || problem "$2: the page is not the $1 run's"
    left=$(ls -A "$dir" | grep -v -x -e paperdb.dat -e tallivox.dat -e tallivox.html)
    [ -z "$left" ] || problem "$2: left behind: $left"
}

# The first run must have ended well, for the case $1.
first_done() {
    wait "$first"
    [ "$(cat "$base/status-first")" = 0 ] || problem "$1: the first run's status $(cat "$base/status-first")"
    [ "$(cat "$base/console-first")" = "${start_with_page}done. Press any key to exit." ] ||
        problem "$1: the first run: $(cat "$base/console-first")"
}

# A second run with --html that places its files while the first is paused amid its own: it
# waits for the first, so that the report and the page that stay are both its own. The shim
# lets the first run go on as the second finds the folder locked, or else once the second has
# placed its report, and then the first run's report would stand beside the second's page.
paired_outputs() {
    "$generate" 3 2000 >"$base/other"
    pair "$sample" first
    pair "$base/other" second
    start_paused
    second TALLIVOX_RESUME="tallivox.dat,$base/meet"
    [ "$status" = 0 ] || problem "interleaved: the second run's status $status"
    [ "$(cat "$base/console")" = "${start_with_page}done. Press any key to exit." ] ||
        problem "interleaved: the second run: $(cat "$base/console")"
    first_done interleaved
    holds second interleaved

    # A signal while the second run waits for the lock ends it at once, by that signal, with
    # its temporary files removed: the first run's files stay.
    start_paused
    second TALLIVOX_LOCK_SIGNAL=15
    [ "$status" = 143 ] || problem "SIGTERM while waiting: status $status"
    : >"$base/meet"
    first_done "SIGTERM while waiting"
    holds first "SIGTERM while waiting"

    # A lock that stays taken stops no run: the second places its files after its wait, while
    # the first still waits with its report unplaced.
    start_paused
    second
    [ "$status" = 0 ] || problem "a lock taken too long: status $status"
    cmp -s "$dir/tallivox.dat" "$base/second.dat" && cmp -s "$dir/tallivox.html" "$base/second.html" ||
        problem "a lock taken too long: the second run's files are not in place"
    : >"$base/meet"
    first_done "a lock taken too long"
}

shared_folder() {
    if [ "$(id -u)" != 0 ] || ! id nobody >/dev/null 2>&1 || ! command -v setpriv >/dev/null; then
        echo "skipped: needs root, the user nobody and setpriv"
        exit 77
    fi
    reference "$sample" expected
    chmod 755 "$base"
    shared=$base/shared
    mkdir -m 1777 "$shared"
    cp "$sample" "$shared/paperdb.dat"
    chmod 644 "$shared/paperdb.dat"
    echo "the user's thesis" >"$base/thesis.txt"
    chown nobody "$base/thesis.txt"
    # Another user's link under the name that the temporary report once had, and a file
    # under the kind of name that it has now.
    ln -s ../thesis.txt "$shared/tallivox.dat.tmp"
    echo "another run's report" >"$shared/tallivox.dat.QYwRPl2aXk.tmp"
    (cd "$shared" && setpriv --reuid=nobody --regid=nogroup --clear-groups "$program" \
        </dev/null >"$base/console" 2>&1)
    status=$?
    [ "$status" = 0 ] || problem "status $status: $(cat "$base/console")"
    [ "$(cat "$base/thesis.txt")" = "the user's thesis" ] || problem "the link was followed"
    [ "$(readlink "$shared/tallivox.dat.tmp")" = ../thesis.txt ] || problem "the link was removed"
    [ "$(cat "$shared/tallivox.dat.QYwRPl2aXk.tmp")" = "another run's report" ] ||
        problem "the other file was changed"
    cmp -s "$shared/tallivox.dat" "$base/expected" || problem "no report"
    [ "$(stat -c %U "$shared/tallivox.dat")" = nobody ] || problem "the report is not the user's"
}

# In a sticky folder, another user's page cannot be replaced: the run says so, and neither
# the user's report nor the page is replaced.
shared_page() {
    chmod 755 "$base"
    shared=$base/shared-page
    mkdir -m 1777 "$shared"
    cp "$sample" "$shared/paperdb.dat"
    chmod 644 "$shared/paperdb.dat"
    echo "the user's previous report" >"$shared/tallivox.dat"
    chown nobody "$shared/tallivox.dat"
    echo "another user's page" >"$shared/tallivox.html"
    (cd "$shared" && setpriv --reuid=nobody --regid=nogroup --clear-groups "$program" --html \
        </dev/null >"$base/console" 2>&1)
    status=$?
    [ "$status" = 1 ] || problem "another user's page: status $status"
    [ "$(cat "$base/console")" = "${start_with_page}tallivox: tallivox.html: Operation not permitted
Press any key to exit." ] || problem "another user's page: $(cat "$base/console")"
    [ "$(cat "$shared/tallivox.dat")" = "the user's previous report" ] ||
        problem "another user's page: the report was replaced"
    [ "$(cat "$shared/tallivox.html")" = "another user's page" ] ||
        problem "another user's page: the page was replaced"
    left=$(ls -A "$shared" | grep -v -x -e paperdb.dat -e tallivox.dat -e tallivox.html)
    [ -z "$left" ] || problem "another user's page: left behind: $left"
}

# The renames of a run with --html and both previous files, in order: the page moved aside,
# the new page put in its place, the report renamed over its previous version, and, after a
# refusal, the page put back. Whichever is refused, both previous files stay as they were and
# nothing is left behind; where the previous page cannot be put back either, it stays under
# the temporary name that the message gives, and there is no new page. Each line: the
# renames refused, the arguments, the previous files (both, or the report alone), the file
# named, and what stands as tallivox.html afterwards.
refused_renames() {
    while read -r refused args previous named page; do
        case=$refused/$args/$previous
        dir=$(fresh)
        echo "previous report" >"$dir/tallivox.dat"
        [ "$previous" = both ] && echo "previous page" >"$dir/tallivox.html"
        [ "$args" = - ] && args=
        (cd "$dir" && env LD_PRELOAD="$shim" TALLIVOX_REFUSE_RENAMES=$refused "$program" $args \
            </dev/null >"$base/console" 2>&1)
        status=$?
        [ "$status" = 1 ] || problem "$case: status $status"
        [ "$(cat "$dir/tallivox.dat")" = "previous report" ] || problem "$case: report replaced"
        kept=$(cd "$dir" && ls -A | grep -v -x -e paperdb.dat -e tallivox.dat -e tallivox.html)
        if [ "$named" = aside ]; then
            case $kept in
            tallivox.html.??????????.tmp) named=$kept ;;
            *) problem "$case: the previous page is not kept aside: '$kept'" ;;
            esac
            [ "$(cat "$dir/$kept")" = "previous page" ] || problem "$case: the page kept aside"
        else
            [ -z "$kept" ] || problem "$case: left behind: $kept"
        fi
        text=$start
        [ -n "$args" ] && text=$start_with_page
        [ "$(cat "$base/console")" = "${text}tallivox: $named: Operation not permitted
Press any key to exit." ] || problem "$case: $(cat "$base/console")"
        case $page in
        previous) [ "$(cat "$dir/tallivox.html")" = "previous page" ] || problem "$case: page replaced" ;;
        none) [ ! -e "$dir/tallivox.html" ] || problem "$case: a page stands" ;;
        esac
    done <<EOF
1   -      report tallivox.dat  none
1   --html both   tallivox.html previous
2   --html both   tallivox.html previous
3   --html both   tallivox.dat  previous
2   --html report tallivox.html none
3   --html report tallivox.dat  none
2,3 --html both   aside         none
3,4 --html both   aside         none
EOF
}

# Each signal, raised by the shim while the report's temporary file is still open, must end
# the run by that signal with the previous report in place and no file left behind; a
# signal that the run was started to ignore stays ignored.
signals_at_close() {
    for sig in 1 2 15; do
        dir=$(fresh)
        echo "previous report" >"$dir/tallivox.dat"
        (cd "$dir" && env LD_PRELOAD="$shim" TALLIVOX_SIGNAL=$sig "$program" </dev/null >/dev/null 2>&1)
        status=$?
        [ "$status" = $((128 + sig)) ] || problem "signal $sig: status $status"
        [ "$(cat "$dir/tallivox.dat")" = "previous report" ] || problem "signal $sig: report replaced"
        clean "$dir"
    done
    # A signal while the report is renamed waits until the page is renamed too: both files
    # are the new ones, and the run then ends by the signal.
    reference "$sample" expected
    page_dir=$(fresh)
    (cd "$page_dir" && "$program" --html </dev/null >/dev/null)
    dir=$(fresh)
    echo "previous report" >"$dir/tallivox.dat"
    echo "previous page" >"$dir/tallivox.html"
    (cd "$dir" && env LD_PRELOAD="$shim" TALLIVOX_RENAME_SIGNAL=15 "$program" --html </dev/null \
        >/dev/null 2>&1)
    status=$?
    [ "$status" = 143 ] || problem "SIGTERM at the rename: status $status"
    cmp -s "$dir/tallivox.dat" "$base/expected" || problem "SIGTERM at the rename: old report"
    cmp -s "$dir/tallivox.html" "$page_dir/tallivox.html" || problem "SIGTERM at the rename: old page"
    left=$(ls -A "$dir" | grep -v -x -e paperdb.dat -e tallivox.dat -e tallivox.html)
    [ -z "$left" ] || problem "SIGTERM at the rename: left behind: $left"
    dir=$(fresh)
    (trap '' HUP && cd "$dir" && env LD_PRELOAD="$shim" TALLIVOX_SIGNAL=1 "$program" </dev/null >/dev/null)
    status=$?
    [ "$status" = 0 ] || problem "an ignored SIGHUP: status $status"
    cmp -s "$dir/tallivox.dat" "$base/expected" || problem "an ignored SIGHUP: no report"
}

# Signals at any moment of a run: none may leave a temporary file or a partial report.
signals_at_random() {
    "$generate" 5 200000 >"$base/db"
    reference "$base/db" expected
    dir=$(fresh "$base/db")
    began=$(date +%s%N)
    (cd "$dir" && "$program" </dev/null >/dev/null)
    took=$(($(date +%s%N) - began))
    try=0
    for sig in HUP INT TERM HUP INT TERM HUP INT TERM HUP INT TERM; do
        try=$((try + 1))
        echo "previous report" >"$dir/tallivox.dat"
        (cd "$dir" && exec "$program" </dev/null >/dev/null 2>&1) &
        pid=$!
        sleep "$(awk -v t="$took" -v k="$try" 'BEGIN { srand(k); printf "%.4f", rand() * t / 1e9 }')"
        kill -s "$sig" "$pid" 2>/dev/null
        wait "$pid"
        if ! cmp -s "$dir/tallivox.dat" "$base/expected" &&
            [ "$(cat "$dir/tallivox.dat")" != "previous report" ]; then
            problem "SIG$sig, try $try: the report is neither the previous one nor whole"
        fi
        clean "$dir"
    done
}

# Whichever allocation fails, the run ends with the system's reason and status 1, the
# previous report untouched, or it did not need that allocation and succeeds.
outcome() {
    case $status in
    0)
        [ "$(cat "$base/console")" = "$done_line" ] || problem "allocation $1: $(cat "$base/console")"
        cmp -s "$2/tallivox.dat" "$base/expected" || problem "allocation $1: a wrong report"
        ;;
    1)
        grep -q -x -e "${start}tallivox: $db: Cannot allocate memory" \
            -e "${start}tallivox: tallivox.dat: Cannot allocate memory" "$base/console" &&
            [ "$(tail -n 1 "$base/console")" = "Press any key to exit." ] ||
            problem "allocation $1: $(cat "$base/console")"
        [ "$(cat "$2/tallivox.dat")" = "previous report" ] || problem "allocation $1: report replaced"
        ;;
    *)
        problem "allocation $1: status $status: $(cat "$base/console")"
        ;;
    esac
    clean "$2"
}

# Allocations 1 to $2, every $3rd, failing in turn on the data base $1.
no_memory() {
    reference "$1" expected
    dir=$(fresh "$1")
    n=1
    while [ "$n" -le "$2" ]; do
        echo "previous report" >"$dir/tallivox.dat"
        (cd "$dir" && env LD_PRELOAD="$shim" TALLIVOX_FAIL_ALLOCATION=$n "$program" $options \
            </dev/null >"$base/console" 2>&1)
        status=$?
        outcome "$n" "$dir"
        n=$((n + $3))
    done
}

# The same for a run with --html, which also checks the data base for the page: it writes both
# files as a run with memory does, or fails with the reason and leaves both previous files.
no_memory_page() {
    dir=$(fresh "$1")
    (cd "$dir" && "$program" $options --html </dev/null >/dev/null 2>&1)
    mv "$dir/tallivox.dat" "$base/expected"
    mv "$dir/tallivox.html" "$base/expected-page"
    n=1
    while [ "$n" -le "$2" ]; do
        echo "previous report" >"$dir/tallivox.dat"
        echo "previous page" >"$dir/tallivox.html"
        (cd "$dir" && env LD_PRELOAD="$shim" TALLIVOX_FAIL_ALLOCATION=$n "$program" $options \
            --html </dev/null >"$base/console" 2>&1)
        status=$?
        if [ "$status" = 0 ]; then
            cmp -s "$dir/tallivox.dat" "$base/expected" &&
                cmp -s "$dir/tallivox.html" "$base/expected-page" ||
                problem "--html, allocation $n: a wrong report or page"
        elif [ "$status" = 1 ] && grep -q -x -E \
            "Reading.*tallivox: ($db|tallivox.dat|tallivox.html): Cannot allocate memory" \
            "$base/console"; then
            [ "$(cat "$dir/tallivox.dat")" = "previous report" ] &&
                [ "$(cat "$dir/tallivox.html")" = "previous page" ] ||
                problem "--html, allocation $n: a previous file replaced"
        else
            problem "--html, allocation $n: status $status: $(cat "$base/console")"
        fi
        left=$(ls -A "$dir" | grep -v -x -e "$db" -e tallivox.dat -e tallivox.html)
        [ -z "$left" ] || problem "--html, allocation $n: left behind: $left"
        n=$((n + $3))
    done
}

# The same for a check of the data base $1 with slips made in it: it shows what a check with
# memory shows, or fails with the reason, and writes nothing.
no_memory_check() {
    dir=$(fresh)
    sed 's/Learning\([ ,]\)Yes\([ ,]\)Yes$/Learning\1yes\2Yes/' "$1" >"$dir/$db"
    (cd "$dir" && "$program" $options --check >"$base/expected-check")
    n=1
    while [ "$n" -le "$2" ]; do
        (cd "$dir" && env LD_PRELOAD="$shim" TALLIVOX_FAIL_ALLOCATION=$n "$program" $options \
            --check </dev/null >"$base/console" 2>&1)
        status=$?
        if [ "$status" != 1 ]; then
            problem "--check, allocation $n: status $status: $(cat "$base/console")"
        elif ! cmp -s "$base/console" "$base/expected-check"; then
            grep -q -x -E "tallivox: ($db|standard output): Cannot allocate memory" \
                "$base/console" && [ "$(wc -l <"$base/console")" = 1 ] ||
                problem "--check, allocation $n: $(cat "$base/console")"
        fi
        left=$(ls -A "$dir" | grep -v -x -e "$db")
        [ -z "$left" ] || problem "--check, allocation $n: left behind: $left"
        n=$((n + $3))
    done
}

# The same for a run on the data base $1 with slips made in it: one that succeeds shows the
# hint as a run with memory does, though the checks that tell it ran out.
no_memory_hint() {
    dir=$(fresh)
    sed 's/Learning\([ ,]\)Yes\([ ,]\)Yes$/Learning\1yes\2Yes/' "$1" >"$dir/$db"
    (cd "$dir" && "$program" $options </dev/null >"$base/expected-console" 2>&1)
    grep -q "slips in the data base change this report" "$base/expected-console" ||
        problem "no hint without a fault: $(cat "$base/expected-console")"
    n=1
    while [ "$n" -le "$2" ]; do
        (cd "$dir" && env LD_PRELOAD="$shim" TALLIVOX_FAIL_ALLOCATION=$n "$program" $options \
            </dev/null >"$base/console" 2>&1)
        status=$?
        if [ "$status" = 0 ] && ! cmp -s "$base/console" "$base/expected-console"; then
            problem "hint, allocation $n: $(cat "$base/console")"
        fi
        rm -f "$dir/tallivox.dat"
        n=$((n + $3))
    done
}

# The same with the sample on a pipe, which is read through a copy.
no_memory_on_a_pipe() {
    reference "$sample" expected
    n=1
    while [ "$n" -le "$1" ]; do
        dir=$(mktemp -d "$base/pipe.XXXXXX")
        mkfifo "$dir/paperdb.dat"
        echo "previous report" >"$dir/tallivox.dat"
        cat "$sample" >"$dir/paperdb.dat" 2>/dev/null &
        writer=$!
        (cd "$dir" && env LD_PRELOAD="$shim" TALLIVOX_FAIL_ALLOCATION=$n "$program" \
            </dev/null >"$base/console" 2>&1)
        status=$?
        # A run that failed before it opened the pipe leaves the writer waiting for it.
        kill "$writer" 2>/dev/null
        wait "$writer" 2>/dev/null
        outcome "$n" "$dir"
        n=$((n + 1))
    done
}

# A taken name is passed over for the next; when name after name is taken, the run gives up
# with the system's reason and leaves the previous report.
names_taken() {
    reference "$sample" expected
    dir=$(fresh)
    (cd "$dir" && env LD_PRELOAD="$shim" TALLIVOX_NAMES_TAKEN=5 "$program" </dev/null >/dev/null 2>&1)
    status=$?
    [ "$status" = 0 ] || problem "five names taken: status $status"
    cmp -s "$dir/tallivox.dat" "$base/expected" || problem "five names taken: no report"
    clean "$dir"
    echo "previous report" >"$dir/tallivox.dat"
    (cd "$dir" && env LD_PRELOAD="$shim" TALLIVOX_NAMES_TAKEN=1000 "$program" </dev/null \
        >"$base/console" 2>&1)
    status=$?
    [ "$status" = 1 ] || problem "every name taken: status $status"
    grep -q -x "${start}tallivox: tallivox.dat: File exists" "$base/console" ||
        problem "every name taken: $(cat "$base/console")"
    [ "$(cat "$dir/tallivox.dat")" = "previous report" ] || problem "every name taken: report replaced"
    clean "$dir"
}

mode() {
    for mask in 022 027 002 077; do
        dir=$(fresh)
        (umask "$mask" && cd "$dir" && "$program" </dev/null >/dev/null)
        expected=$(printf '%o' $((0666 & ~0$mask)))
        [ "$(stat -c %a "$dir/tallivox.dat")" = "$expected" ] ||
            problem "umask $mask: mode $(stat -c %a "$dir/tallivox.dat"), expected $expected"
    done
}

one_key() {
    dir=$(fresh)
    rest=$(cd "$dir" && printf 'XYZ' | { "$program" >/dev/null; cat; })
    [ "$rest" = YZ ] || problem "the caller's input after the key: '$rest', expected 'YZ'"
}

# The data base is a pipe, so that the run waits for it, by which time the start text must
# be out; the pipe is read as a file would be.
start_text() {
    reference "$sample" expected
    dir=$base/pipe
    mkdir "$dir"
    mkfifo "$dir/paperdb.dat"
    (cd "$dir" && "$program" </dev/null >"$base/console" 2>&1) &
    pid=$!
    waited=0
    until [ "$(cat "$base/console")" = "$start" ] || [ "$waited" -ge 100 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    [ "$(cat "$base/console")" = "$start" ] || problem "the start text is not out: '$(cat "$base/console")'"
    cat "$sample" >"$dir/paperdb.dat"
    wait "$pid"
    [ "$(cat "$base/console")" = "$done_line" ] || problem "console: $(cat "$base/console")"
    cmp -s "$dir/tallivox.dat" "$base/expected" || problem "the report of the piped data base differs"
}

# Under a bound of the address space that a run on one processor needs twice over, a data
# base large enough to start a thread on each processor still gets its report.
address_space() {
    "$generate" 1 1000000 >"$base/db"
    reference "$base/db" expected
    dir=$(fresh "$base/db")
    (ulimit -v 400000 && cd "$dir" && "$program" </dev/null >"$base/console" 2>&1)
    status=$?
    [ "$status" = 0 ] || problem "ulimit -v 400000: status $status: $(cat "$base/console")"
    cmp -s "$dir/tallivox.dat" "$base/expected" || problem "ulimit -v 400000: a wrong report"
    clean "$dir"
}

# A console pipe whose reader has gone: the run says so, with status 1, and still writes the
# report; the answers to --help and --version fail alike. The reader closes its end before
# the program starts.
closed_pipe() {
    reference "$sample" expected
    mkfifo "$base/gone"
    for args in "" --html --help --version; do
        dir=$(fresh)
        {
            read -r _ <"$base/gone"
            (cd "$dir" && "$program" $args </dev/null 2>"$base/errors")
            echo $? >"$base/status"
        } | {
            exec 0<&-
            echo >"$base/gone"
        }
        [ "$(cat "$base/status")" = 1 ] || problem "'$args': status $(cat "$base/status")"
        [ "$(cat "$base/errors")" = "tallivox: standard output: Broken pipe" ] ||
            problem "'$args': $(cat "$base/errors")"
        case $args in
        --help | --version) [ ! -e "$dir/tallivox.dat" ] || problem "'$args': a report" ;;
        *) cmp -s "$dir/tallivox.dat" "$base/expected" || problem "'$args': no report" ;;
        esac
    done
}

# A folder that the user may write but not read cannot be locked: a run with --html places
# its files all the same.
unreadable_folder() {
    reference "$sample" expected
    drop=$base/drop
    mkdir -m 1733 "$drop"
    cp "$sample" "$drop/paperdb.dat"
    chmod 644 "$drop/paperdb.dat"
    (cd "$drop" && setpriv --reuid=nobody --regid=nogroup --clear-groups "$program" --html \
        </dev/null >"$base/console" 2>&1)
    status=$?
    [ "$status" = 0 ] || problem "an unreadable folder: status $status: $(cat "$base/console")"
    cmp -s "$drop/tallivox.dat" "$base/expected" || problem "an unreadable folder: no report"
    grep -q "<html" "$drop/tallivox.html" || problem "an unreadable folder: no page"
    left=$(ls -A "$drop" | grep -v -x -e paperdb.dat -e tallivox.dat -e tallivox.html)
    [ -z "$left" ] || problem "an unreadable folder: left behind: $left"
}

# A data base rewritten before the Nth read of it, for each N up to the reads of a run: the run
# reads one file or the other whole, or fails with Input/output error, status 1 and no report;
# never the tables of one at the lines of the other. $1 and $2 are the file before and after,
# $3 its name, $4... the options; the files of the folder $setup, where it is set, stand
# beside it.
rewritten_at_each_read() {
    before=$1 after=$2 name=$3
    shift 3
    failed=0
    for version in before after; do
        eval file=\$$version
        dir=$(rewrite_folder "$file" "$name")
        (cd "$dir" && "$program" "$@" </dev/null >"$base/$version.out" 2>&1)
        ! grep -q "Input/output error" "$base/$version.out" ||
            problem "'$*' of the file $version: $(cat "$base/$version.out")"
        rm -rf "$dir"
    done
    n=1
    while [ $n -le 2000 ]; do
        dir=$(rewrite_folder "$before" "$name")
        (cd "$dir" && env LD_PRELOAD="$shim" TALLIVOX_REWRITE_READ=$n TALLIVOX_REWRITE_WITH="$after" \
            TALLIVOX_REWRITE_NAME="$name" "$program" "$@" </dev/null >"$base/out" 2>&1)
        status=$?
        if grep -q "tallivox: $name: Input/output error$" "$base/out"; then
            failed=$((failed + 1))
            [ $status = 1 ] || problem "'$*' rewritten before read $n: status $status"
            [ ! -e "$dir/tallivox.dat" ] || problem "'$*' rewritten before read $n: a report"
        elif ! cmp -s "$base/out" "$base/before.out" && ! cmp -s "$base/out" "$base/after.out"; then
            problem "'$*' rewritten before read $n: $(cat "$base/out")"
        fi
        # Past the run's reads, the file is never rewritten.
        cmp -s "$dir/$name" "$before" && n=2000
        rm -rf "$dir"
        n=$((n + 1))
    done
    [ $failed -gt 0 ] || problem "'$*': no rewrite between the reading and the checks"
}

# A fresh folder with the file $1 as $2, beside the files of $setup where it is set.
rewrite_folder() {
    folder=$(mktemp -d "$base/run.XXXXXX")
    [ -z "${setup:-}" ] || cp "$setup"/* "$folder"
    cp "$1" "$folder/$2"
    echo "$folder"
}

# The slip moves from the second record to the first and a comment from the top to the end:
# the same size, the same records, other tables and other lines.
rewritten() {
    printf '%% c\np1 1 2 a1 UK E T No No\np2 1 2 a2 UK E T yes No\n' >"$base/before.dat"
    printf 'p1 1 2 a1 UK E T yes No\np2 1 2 a2 UK E T No No\n%% c\n' >"$base/after.dat"
    header=paper,score,confidence,author,country,region,field,accepted,pcmember
    printf '%s\np1,1,2,a1,UK,E,T,No,No\np2,1,2,a2,UK,E,T,yes,No\n' $header >"$base/before.csv"
    printf '%s\np1,1,2,a1,UK,E,T,yes,No\np2,1,2,a2,UK,E,T,No,No\n' $header >"$base/after.csv"
    for options in --check --html ""; do
        rewritten_at_each_read "$base/before.dat" "$base/after.dat" paperdb.dat $options
        rewritten_at_each_read "$base/before.csv" "$base/after.csv" paperdb.csv --csv $options
    done
}

# A data base read on several threads, its first record's line moved to the end, at every read
# of a run: the same size and records, other pieces.
rewritten_line() {
    "$generate" 3 30000 >"$base/before.dat"
    { sed 2d "$base/before.dat" && sed -n 2p "$base/before.dat"; } >"$base/after.dat"
    for options in --check --html ""; do
        rewritten_at_each_read "$base/before.dat" "$base/after.dat" paperdb.dat $options
    done
}

# Two pairs of 8-byte words at offsets that are multiples of 8 trade places, XY...YX becoming
# YX...XY: every byte stays at a place that a sum of words weighted by place keeps.
rewritten_words() {
    x='a1 UK E ' y='T No No\n'
    printf "p1 1 20 $x$y""p2 1 20 a2 FR E T No No\np3 1 20 $y$x\n" >"$base/before.dat"
    printf "p1 1 20 $y$x""p2 1 20 a2 FR E T No No\np3 1 20 $x$y\n" >"$base/after.dat"
    for options in --check --html; do
        rewritten_at_each_read "$base/before.dat" "$base/after.dat" paperdb.dat $options
    done
}

# An EasyChair export's author.csv with a row moved to the end, during a check.
rewritten_export() {
    setup=$(dirname "$0")/cases/easychair-export/files
    { sed 5d "$setup/author.csv" && sed -n 5p "$setup/author.csv"; } >"$base/after.csv"
    rewritten_at_each_read "$setup/author.csv" "$base/after.csv" author.csv --easychair --check
    unset setup
}

# The data base read meanwhile by another process and by another run in a folder of its own:
# the inputs do not change, and each run says what it says alone.
read_meanwhile() {
    "$generate" 3 30000 >"$base/large.dat"
    dir=$(fresh "$base/large.dat")
    other=$(mktemp -d "$base/run.XXXXXX")
    ln "$dir/$db" "$other/$db"
    for options in "" --check --html; do
        (cd "$dir" && "$program" $options </dev/null >"$base/alone" 2>&1)
        alone=$?
        ! grep -q "Input/output error" "$base/alone" || problem "'$options' alone: $(cat "$base/alone")"
        (while :; do cat "$dir/$db" >/dev/null; done) &
        reader=$!
        (while :; do (cd "$other" && "$program" --check </dev/null >/dev/null 2>&1); done) &
        run=$!
        for round in 1 2 3 4 5 6 7 8; do
            (cd "$dir" && "$program" $options </dev/null >"$base/out" 2>&1)
            status=$?
            [ $status = $alone ] || problem "read meanwhile ('$options'): status $status"
            cmp -s "$base/out" "$base/alone" ||
                problem "read meanwhile ('$options'): $(cat "$base/out")"
        done
        kill $reader $run
        wait $reader $run 2>/dev/null
    done
}

# The report written as without its reservations, and with no more of the disk taken than it
# needs, the blocks that a failed reservation took given back.
reserve_refused() {
    "$generate" 3 20000 >"$base/db"
    reference "$base/db" expected
    for way in none some; do
        dir=$(fresh "$base/db")
        (cd "$dir" && env LD_PRELOAD="$shim" TALLIVOX_RESERVE=$way "$program" </dev/null \
            >/dev/null 2>&1)
        status=$?
        [ "$status" = 0 ] || problem "reservations failing ($way): status $status"
        if ! cmp -s "$dir/tallivox.dat" "$base/expected"; then
            problem "reservations failing ($way): another report"
            continue
        fi
        set -- $(stat -c '%s %b %B' "$dir/tallivox.dat")
        [ $(($2 * $3)) -le $(($1 + 65536)) ] ||
            problem "reservations failing ($way): $(($2 * $3)) bytes of disk for $1"
        clean "$dir"
    done
}

case $check in
concurrent) concurrent ;;
paired-outputs) paired_outputs ;;
shared-folder)
    shared_folder
    shared_page
    unreadable_folder
    ;;
refused-renames) refused_renames ;;
signals)
    signals_at_close
    signals_at_random
    ;;
no-memory)
    no_memory "$sample" 400 1
    no_memory_on_a_pipe 100
    no_memory_page "$sample" 500 1
    no_memory_check "$sample" 300 1
    no_memory_hint "$sample" 400 1
    "$generate" 9 30000 >"$base/large"
    no_memory "$base/large" 3000 7
    no_memory_check "$base/large" 4000 7
    ;;
csv-no-memory)
    no_memory "$sample" 400 1
    no_memory_page "$sample" 500 1
    no_memory_check "$sample" 300 1
    no_memory_hint "$sample" 400 1
    "$generate" --csv 9 30000 >"$base/large"
    no_memory "$base/large" 3000 7
    no_memory_check "$base/large" 4000 7
    ;;
names-taken) names_taken ;;
mode) mode ;;
one-key) one_key ;;
start-text) start_text ;;
address-space) address_space ;;
closed-pipe) closed_pipe ;;
rewritten)
    rewritten
    rewritten_words
    rewritten_export
    rewritten_line
    read_meanwhile
    ;;
reserve-refused) reserve_refused ;;
*)
    echo "unknown check $check"
    exit 2
    ;;
esac
exit $fail
