# Shared by the packaging tests, which source it: a scratch directory that
# goes when the test ends, and counted checks. A test runs `check COMMAND...`
# or `fail MESSAGE` and ends with `finish "WHAT"`; a test that ran no check
# fails. crlf_only tests the text files of the DOS and Windows archives.
# No file a test writes may grow past 64 MB: a program that writes without
# end dies of SIGXFSZ instead of filling the disk.
ulimit -f 131072  # blocks of 512 bytes in sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cases=0
failures=0
fail()
{
    failures=$((failures + 1))
    echo "FAIL: $*"
}
check()
{
    cases=$((cases + 1))
    "$@" || fail "$*"
}
finish()
{
    [ "$cases" -gt 0 ] || { echo "FAIL: no cases ran"; exit 1; }
    echo "$((cases - failures)) of $cases $1 passed"
    [ "$failures" -eq 0 ]
    exit
}

# Every line of FILE ends in CR LF, and FILE ends with a line end.
crlf_only()
{
    [ -s "$1" ] && [ "$(tail -c 2 "$1" | od -An -tx1 | tr -d ' ')" = 0d0a ] &&
        ! LC_ALL=C grep -q "$(printf '[^\r]$')" "$1" &&
        ! LC_ALL=C grep -qx '' "$1"
}
