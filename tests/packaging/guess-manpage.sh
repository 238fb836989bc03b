#!/bin/sh
# Checks that varuroru-guess's manual page tells what the program does:
# every message the program can print, its sections, and the release that
# the program names.
#
#   guess-manpage.sh MANPAGE PROGRAM RELEASE DATE
set -u
manpage=$1 program=$2 release=$3 date=$4

. "$(dirname "$0")/checks.sh"

mandoc -Tascii -Owidth=1000 "$manpage" > "$scratch/formatted" || {
    echo "FAIL: mandoc could not format $manpage"
    exit 1
}
sed 's/.\x08//g' "$scratch/formatted" > "$scratch/page"
tr -s ' \t\n' '   ' < "$scratch/page" > "$scratch/flat"

contains()
{
    cases=$((cases + 1))
    grep -qF -- "$1" "$scratch/flat" || fail "the manual page lacks: $1"
}

# Every message held in the program.
grep -ao '\(ERROR\|WARNING\): [A-Za-z ]*\.' "$program" | sort -u > "$scratch/messages"
count=$(wc -l < "$scratch/messages")
[ "$count" -ge 7 ] || fail "found only $count messages in $program"
while IFS= read -r message; do
    contains "$message"
done < "$scratch/messages"

for section in SYNOPSIS DESCRIPTION OPTIONS 'LOW CONFIDENCE' 'EXIT STATUS' DIAGNOSTICS EXAMPLES; do
    cases=$((cases + 1))
    grep -qx "$section" "$scratch/page" || fail "the manual page has no section $section"
done
# The bound of the read, as the program has it.
contains "1,048,576 bytes"

cases=$((cases + 1))
"$program" | head -n 1 | grep -q "^varuroru-guess v$release " ||
    fail "the help text does not name release $release"
cases=$((cases + 1))
grep -q "^\.TH VARURORU-GUESS 1 $date \"varuroru $release\"" "$manpage" ||
    fail "the page's .TH line does not name release $release of $date"

finish "guess manual page checks"
