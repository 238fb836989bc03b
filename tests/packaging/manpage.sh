#!/bin/sh
# Checks that the manual page tells what the program does: every code page
# of the list text with its description, every message the program can
# print, and the release that the program names.
#
#   manpage.sh MANPAGE PROGRAM RELEASE DATE CHANGELOG
set -u
manpage=$1 program=$2 release=$3 date=$4 changelog=$5

. "$(dirname "$0")/../tally.sh"
. "$(dirname "$0")/checks.sh"

read_manpage "$manpage"

# Rows 3 to 14 of the list text: an encid and its description.
timeout 60 "$program" -l | sed -n '3,14p' > "$scratch/list"
rows=$(wc -l < "$scratch/list")
[ "$rows" -eq 12 ] || fail "varuroru -l printed $rows code page rows, not 12"
while IFS= read -r row; do
    contains "$(printf '%s\n' "$row" | flatten | sed 's/^ //; s/ $//')"
done < "$scratch/list"

# Every message held in the program.
contains_messages "$program" 'ERROR: [A-Za-z ]*\.' 8

# Every exit status the page tells of, and the sections a user looks for.
for section in SYNOPSIS DESCRIPTION ENCODINGS ESCAPES 'MALFORMED UTF-8' \
        'BYTE ORDER MARK' TRACE 'DUMP FILE FORMAT' 'EXIT STATUS' DIAGNOSTICS \
        'DOS BUILD' EXAMPLES; do
    cases=$((cases + 1))
    grep -qx "$section" "$scratch/page" || fail "the manual page has no section $section"
done

# One release everywhere: help text, page footer, change log.
cases=$((cases + 1))
timeout 60 "$program" | head -n 1 | grep -q "^varuroru v$release " ||
    fail "the help text does not name release $release"
cases=$((cases + 1))
grep -q "^\.TH VARURORU 1 $date \"varuroru $release\"" "$manpage" ||
    fail "the page's .TH line does not name release $release of $date"
cases=$((cases + 1))
grep -q "^## $release ($date)" "$changelog" ||
    fail "the change log has no entry for $release of $date"

finish "manual page checks"
