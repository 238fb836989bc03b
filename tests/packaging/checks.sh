# Shared by the packaging tests, which source it: a scratch directory that
# goes when the test ends, and counted checks (the tally of tests/tally.sh).
# A test runs `check COMMAND...` or `fail MESSAGE` and ends with
# `finish "WHAT"`; a test that ran no check fails. crlf_only tests the text
# files of the DOS and Windows archives.
# No file a test writes may grow past 64 MB: a program that writes without
# end dies of SIGXFSZ instead of filling the disk.
ulimit -f 131072  # blocks of 512 bytes in sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Sourced after tests/tally.sh.
check()
{
    if "$@"; then pass; else fail "$*"; fi
}

# unpack ARCHIVE DIRECTORY: tests the zip archive and unpacks it into the
# new DIRECTORY; without the archive the test ends.
unpack()
{
    if [ ! -f "$1" ]; then
        echo "FAIL: no archive $1"
        exit 1
    fi
    check unzip -tqq "$1"
    mkdir "$2"
    unzip -q "$1" -d "$2" || fail "unzip"
}

# Every line of FILE ends in CR LF, and FILE ends with a line end.
crlf_only()
{
    [ -s "$1" ] && [ "$(tail -c 2 "$1" | od -An -tx1 | tr -d ' ')" = 0d0a ] &&
        ! LC_ALL=C grep -q "$(printf '[^\r]$')" "$1" &&
        ! LC_ALL=C grep -qx '' "$1"
}

# read_manpage MANPAGE: the page as a reader sees it, without the
# overstrikes of bold and underline, in $scratch/page; flattened, every run
# of blanks and line ends made one blank so that line breaks don't matter,
# in $scratch/flat, which contains TEXT checks.
flatten()
{
    tr -s ' \t\n' '   '
}
read_manpage()
{
    mandoc -Tascii -Owidth=1000 "$1" > "$scratch/formatted" || {
        echo "FAIL: mandoc could not format $1"
        exit 1
    }
    sed 's/.\x08//g' "$scratch/formatted" > "$scratch/page"
    flatten < "$scratch/page" > "$scratch/flat"
}
contains()
{
    if grep -qF -- "$1" "$scratch/flat"; then pass; else fail "the manual page lacks: $1"; fi
}
# contains_messages PROGRAM PATTERN LEAST: the flattened page holds every
# message the program holds that grep's PATTERN matches, of which there
# are LEAST or more.
contains_messages()
{
    grep -ao "$2" "$1" | sort -u > "$scratch/messages"
    count=$(wc -l < "$scratch/messages")
    [ "$count" -ge "$3" ] || fail "found only $count messages in $1"
    while IFS= read -r message; do
        contains "$message"
    done < "$scratch/messages"
}
