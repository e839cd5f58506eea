# Sourced by the page tests: need TOOL... ends the test as skipped (77) when a tool is missing,
# or as failed where TALLIVOX_REQUIRE_TOOLS is set, as in CI.
need() {
    for tool; do
        command -v "$tool" >/dev/null 2>&1 && continue
        echo "missing: $tool"
        [ -n "${TALLIVOX_REQUIRE_TOOLS:-}" ] && exit 1
        exit 77
    done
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
