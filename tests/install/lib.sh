# shellcheck shell=bash
# Helpers shared by the installation and packaging checks. Sourced, not run.

failures=0

# Records a failed check and goes on, so that one run reports every broken file.
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

expect_file() {
    [ -f "$1" ] || fail "missing file $1"
}

# expect_contains FILE TEXT: FILE holds TEXT on one of its lines, as a fixed string.
expect_contains() {
    grep -qF -- "$2" "$1" 2>/dev/null || fail "$1 lacks: $2"
}

# Ends the check: status 0 when every check held.
finish() {
    if ((failures)); then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "all checks held"
    exit 0
}

# Status that CTest reports as a skipped test.
skip() {
    echo "SKIP: $*"
    exit 77
}
