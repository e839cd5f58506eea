#!/bin/sh
# Loads the page of a data base in headless Chromium: the DOM that the browser builds holds
# the report's numbers and the charts (page_check.py --dom); full-page screenshots at 800,
# 1280 and 1920 pixels and the page printed to PDF on A4 and on Letter are made, for people
# to look at, and must be a PNG and a PDF; no table is wider than the window, and no printed
# page but the last is less than half full. At each width the glance's figures and its two
# maps are shown whole within the window, under the title, each country with a value in its
# class's colour and each dot drawn where a pointer finds it; printed, the first page holds the
# glance's figures and the map's heading, the next one at the latest the second map's, the
# long tables print in full, and no printed page but the last ends in a heading.
#
#   browser.sh PROGRAM DATABASE PREFIX    (writes PREFIX-800.png ... PREFIX-A4.pdf ...)
set -u
here=$(dirname "$0")
. "$here/tools.sh"
need chromium python3 dejavu pdftoppm pdftotext
program=$1
database=$2
prefix=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
page "$database"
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
python3 "$here/page_check.py" --dom "$database" "$work/tallivox.dat" "$work/dom.html" "$work/check" || exit 1

# No table pushes the page sideways, nor scrolls in its own frame, at any width: a long name
# wraps in its cell. The heat map's table may scroll, as its chart does, where the grid is
# wide. A script in a copy of the page writes what is wider than its frame into the DOM.
cat >"$work/measure.js" <<'END'
onload = () => {
    const wide = [...document.querySelectorAll(".table")]
        .filter(e => e.scrollWidth > e.clientWidth + 1 && !e.querySelector("#grid"))
        .map(e => e.firstElementChild.id);
    if (document.documentElement.scrollWidth > innerWidth) wide.push("the page");
    // The glance comes first: its figures, each whole in its box, and its two maps, shown
    // at a size that can be read and within the window.
    const glance = document.getElementById("glance");
    const first = document.querySelector("section");
    if (first !== glance) wide.push("the glance is not the first section");
    const figures = [...document.querySelectorAll("#glance .headline li")];
    if (figures.length !== 6) wide.push("the glance has " + figures.length + " figures");
    for (const f of figures) {
        const r = f.getBoundingClientRect(), s = f.querySelector("strong");
        if (r.width < 50 || r.right > innerWidth || s.scrollWidth > s.clientWidth + 1)
            wide.push("the figure " + f.textContent + " is not whole");
    }
    const maps = [...document.querySelectorAll("#glance svg")];
    if (maps.length !== 2) wide.push("the glance has " + maps.length + " maps");
    for (const m of maps) {
        const r = m.getBoundingClientRect();
        if (r.width < Math.min(600, innerWidth - 64) || r.height < 100 || r.right > innerWidth)
            wide.push("the map " + m.getAttribute("aria-label") + " is " + r.width + " px wide");
    }
    // Each country with a value is drawn in its class's colour, and each dot of a territory
    // too small for an outline is drawn over the outlines, where a pointer finds it.
    for (const e of document.querySelectorAll("#glance [data-code]")) {
        const rgb = (getComputedStyle(e).fill.match(/\d+/g) || []).slice(0, 3);
        const hex = "#" + rgb.map(n => (+n).toString(16).padStart(2, "0")).join("");
        if (hex !== e.getAttribute("fill"))
            wide.push("the country " + e.getAttribute("data-code") + " is drawn in " + hex);
    }
    for (const c of document.querySelectorAll("#glance circle[data-code]")) {
        c.scrollIntoView({block: "center"});
        const r = c.getBoundingClientRect();
        // A dot beside another may lie partly under it, but not wholly.
        const x = r.left + r.width / 2, y = r.top + r.height / 2, d = r.width / 3;
        const seen = [[0, 0], [d, 0], [-d, 0], [0, d], [0, -d]]
            .some(([dx, dy]) => c.contains(document.elementFromPoint(x + dx, y + dy)));
        if (r.width < 4 || r.height < 4 || !seen)
            wide.push("the dot " + c.getAttribute("data-code") + " is not drawn");
    }
    scrollTo(0, 0);
    document.body.setAttribute("data-wide", wide.join(" ") || "none");
};
END
sed 's|</head>|<script src="measure.js"></script></head>|' "$work/tallivox.html" >"$work/measure.html"
for width in 800 1280 1920; do
    wide=$(chromium "$@" --window-size="$width,1000" --dump-dom "file://$work/measure.html" \
        2>"$work/log" | sed -n 's/.*data-wide="\([^"]*\)".*/\1/p')
    if [ "$wide" != none ]; then
        echo "wider than the window at $width px: ${wide:-(not measured)}"
        cat "$work/log"
        exit 1
    fi
done

# made FILE MAGIC: FILE begins with MAGIC, else the browser's log is shown.
made() {
    if [ "$(head -c 4 "$1" 2>/dev/null | od -An -c | tr -d ' ')" != "$2" ]; then
        echo "not made: $1"
        cat "$work/log"
        exit 1
    fi
    echo "made: $1"
}
for width in 800 1280 1920; do
    height=$(python3 "$here/page_check.py" --height "$work/tallivox.html" "$width")
    rm -f "$prefix-$width.png"
    chromium "$@" --hide-scrollbars --window-size="$width,$height" \
        --screenshot="$prefix-$width.png" "$url" >"$work/log" 2>&1
    made "$prefix-$width.png" 211PNG
done
# The page leaves the paper's size to the printer; each size is asked for as a printer would.
for size in A4 Letter; do
    sed "s|</head>|<style>@page { size: $size; }</style></head>|" "$work/tallivox.html" \
        >"$work/$size.html"
    rm -f "$prefix-$size.pdf"
    chromium "$@" --no-pdf-header-footer --print-to-pdf="$prefix-$size.pdf" \
        "file://$work/$size.html" >"$work/log" 2>&1
    made "$prefix-$size.pdf" %PDF
    # The glance opens the printed page, its second map on the next page at the latest; a long
    # table's last row is printed, though on the screen it is under <details>.
    pdftotext -layout -f 1 -l 1 "$prefix-$size.pdf" "$work/first.txt" || exit 1
    pdftotext -layout -f 1 -l 2 "$prefix-$size.pdf" "$work/second.txt" || exit 1
    pdftotext -layout "$prefix-$size.pdf" "$work/printed.txt" || exit 1
    for text in "At a glance" submissions "accepted papers" "acceptance rate" authors countries \
        "PC members" "Submitted papers per country"; do
        grep -q "$text" "$work/first.txt" || {
            echo "on $size, the first page lacks \"$text\""
            exit 1
        }
    done
    grep -q "Acceptance rate per country" "$work/second.txt" || {
        echo "on $size, the second map is not on the first two pages"
        exit 1
    }
    python3 "$here/page_check.py" --printed "$work/tallivox.html" "$work/printed.txt" || {
        echo "on $size"
        exit 1
    }
    # No printed page is less than half full but the last.
    rm -f "$work"/printed-*.pgm
    pdftoppm -gray -r 20 "$prefix-$size.pdf" "$work/printed" || exit 1
    python3 "$here/page_check.py" --filled $(ls "$work"/printed-*.pgm | sort -t- -k2 -n) || {
        echo "on $size"
        exit 1
    }
done
