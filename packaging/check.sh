#!/bin/sh
# Makes one release package with CPack, the one whose kind the archive's name ends in, and checks
# that it unpacks into one folder holding exactly the expected files.
#
#   check.sh CPACK CONFIG ARCHIVE FOLDER FILE...    (FILE as it lies in FOLDER)
set -eu
cpack=$1
config=$2
archive=$3
folder=$4
shift 4
case $archive in
*.zip) generator=ZIP ;;
*.tar.gz) generator=TGZ ;;
*)
    echo "no package of the kind of $archive"
    exit 1
    ;;
esac
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$cpack" -G "$generator" --config "$config" -B "$dir" >"$dir/log" || { cat "$dir/log"; exit 1; }
(cd "$dir" && cmake -E tar tf "$archive") | sort >"$dir/entries"
outside=$(awk -v folder="$folder/" 'index($0, folder) != 1' "$dir/entries")
if [ -n "$outside" ]; then
    echo "$archive holds entries outside $folder/:"
    echo "$outside"
    exit 1
fi
grep -v "/$" "$dir/entries" >"$dir/listed" || true
printf "$folder/%s\n" "$@" | sort >"$dir/expected"
if ! cmp -s "$dir/listed" "$dir/expected"; then
    echo "$archive holds:"
    diff "$dir/expected" "$dir/listed"
    exit 1
fi
