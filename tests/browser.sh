#!/bin/sh
# Loads the page of a data base in headless Chromium: the DOM that the browser builds holds
# the report's numbers and the charts (page_check.py --dom), and a full-page screenshot is
# taken, for people to look at.
#
#   browser.sh PROGRAM DATABASE SCREENSHOT
set -u
here=$(dirname "$0")
. "$here/tools.sh"
need chromium python3
program=$1
shot=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
page "$2"
# A fresh profile, and nothing that would reach the network; a container's small /dev/shm
# would not hold the tall screenshot.
set -- --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --disable-dev-shm-usage \
    --user-data-dir="$work/profile"
# Chromium's sandbox refuses to run as root.
[ "$(id -u)" = 0 ] && set -- "$@" --no-sandbox
url=file://$work/tallivox.html
chromium "$@" --dump-dom "$url" >"$work/dom.html" 2>"$work/log" || {
    cat "$work/log"
    exit 1
}
python3 "$here/page_check.py" --dom "$work/tallivox.dat" "$work/dom.html" || exit 1
height=$(python3 "$here/page_check.py" --height "$work/tallivox.html")
rm -f "$shot"
chromium "$@" --hide-scrollbars --window-size="1280,$height" --screenshot="$shot" "$url" \
    >"$work/log" 2>&1
if [ "$(head -c 4 "$shot" 2>/dev/null | od -An -c | tr -d ' ')" != "211PNG" ]; then
    echo "no screenshot:"
    cat "$work/log"
    exit 1
fi
echo "screenshot: $shot"
