#!/bin/sh
# doc/sources.md names every file of src/, and its listing of the includes is what
# tools/includes.py prints: no include back up, and at most 8 floors.
#
#   sources.sh SOURCE_DIR
set -u
. "$(dirname "$0")/tools.sh"
need python3
doc=$1/doc/sources.md
failed=0
for path in "$1"/src/*.h "$1"/src/*.cpp; do
    name=${path##*/}
    if ! grep -qF "\`$name\`" "$doc"; then
        echo "doc/sources.md names no $name: add its row"
        failed=1
    fi
done
printed=$(mktemp) || exit 1
listed=$(mktemp) || exit 1
trap 'rm -f "$printed" "$listed"' EXIT
python3 "$1/tools/includes.py" --max 8 "$1/src" >"$printed" || failed=1
sed -n '/^<!-- tools\/includes.py -->$/,/^<!-- end of tools\/includes.py -->$/p' "$doc" |
    grep -v '^<!--\|^```' >"$listed"
if [ -s "$printed" ] && ! diff -u "$listed" "$printed"; then
    echo "doc/sources.md's includes are not what tools/includes.py prints: paste its output"
    failed=1
fi
exit $failed
