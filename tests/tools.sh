# Sourced by the tests that need a tool of the system: need TOOL... fails the test where one
# is missing, naming the Debian package to install, so that a test command never passes with
# a test left out. The font that the page's labels are measured in counts as a tool: dejavu.
dejavu_font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
need() {
    missing=
    for tool; do
        case $tool in
        dejavu) [ -f "$dejavu_font" ] && continue ;;
        *) command -v "$tool" >/dev/null 2>&1 && continue ;;
        esac
        missing="$missing $(package "$tool")"
    done
    [ -z "$missing" ] && return
    echo "missing tools of this test: apt-get install$missing"
    exit 1
}

# package TOOL: the Debian package that has it.
package() {
    case $1 in
    dejavu) echo fonts-dejavu-core ;;
    script) echo bsdutils ;;
    timeout) echo coreutils ;;
    pdftoppm | pdftotext) echo poppler-utils ;;
    *) echo "$1" ;;
    esac
}

# page DATABASE: runs the program with --html on a copy of DATABASE in the fresh folder $work,
# and then with --check, which shows in $work/check what the page is to show of the checks.
page() {
    cp "$1" "$work/paperdb.dat"
    (cd "$work" && "$program" --html </dev/null >"$work/console") || {
        echo "the run failed:"
        cat "$work/console"
        exit 1
    }
    (cd "$work" && "$program" --check >"$work/check")
    [ $? -le 1 ] || {
        echo "the check failed"
        exit 1
    }
}
