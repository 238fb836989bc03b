#!/bin/sh
# Checks that varuroru-guess's manual page tells what the program does:
# every message the program can print, its sections, and the release that
# the program names.
#
#   guess-manpage.sh MANPAGE PROGRAM RELEASE DATE
set -u
manpage=$1 program=$2 release=$3 date=$4

. "$(dirname "$0")/../tally.sh"
. "$(dirname "$0")/checks.sh"

read_manpage "$manpage"

# Every message held in the program.
contains_messages "$program" '\(ERROR\|WARNING\): [A-Za-z ]*\.' 8

for section in SYNOPSIS DESCRIPTION OPTIONS 'LOW CONFIDENCE' 'EXIT STATUS' DIAGNOSTICS EXAMPLES; do
    if grep -qx "$section" "$scratch/page"; then pass; else fail "the manual page has no section $section"; fi
done
# The bound of the read, as the program has it.
contains "1,048,576 bytes"

if "$program" | head -n 1 | grep -q "^varuroru-guess v$release "; then pass
else fail "the help text does not name release $release"; fi
if grep -q "^\.TH VARURORU-GUESS 1 $date \"varuroru $release\"" "$manpage"; then pass
else fail "the page's .TH line does not name release $release of $date"; fi

finish "guess manual page checks"
