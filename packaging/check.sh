#!/bin/sh
# Makes a release package with CPack and checks that it holds exactly the expected files.
#
#   check.sh CPACK CONFIG ARCHIVE FILE...
set -eu
cpack=$1
config=$2
archive=$3
shift 3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$cpack" --config "$config" -B "$dir" >"$dir/log" || { cat "$dir/log"; exit 1; }
(cd "$dir" && cmake -E tar tf "$archive") | grep -v "/$" | sort >"$dir/listed"
printf '%s\n' "$@" | sort >"$dir/expected"
if ! cmp -s "$dir/listed" "$dir/expected"; then
    echo "$archive holds:"
    diff "$dir/expected" "$dir/listed"
    exit 1
fi
