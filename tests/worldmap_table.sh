#!/bin/sh
# The committed table of the world map is what tools/worldmap.py prints from the outlines in
# third_party/world-atlas.
#
#   worldmap_table.sh SOURCE_DIR
set -u
. "$(dirname "$0")/tools.sh"
need python3
codes=/usr/share/iso-codes/json/iso_3166-1.json
if [ ! -f "$codes" ]; then
    echo "missing for this test: apt-get install iso-codes"
    exit 1
fi
printed=$(mktemp) || exit 1
trap 'rm -f "$printed"' EXIT
python3 "$1/tools/worldmap.py" >"$printed" || exit 1
diff -u "$1/src/worldmap_table.cpp" "$printed" || {
    echo "src/worldmap_table.cpp is not what tools/worldmap.py prints"
    exit 1
}
