#!/bin/sh
# A Windows program's version resource, as the system reads it (through
# version.dll, under Wine, by version_info.exe): the release's numbers and
# words, the product, what the program is and its licence, the name it
# ships under. What Explorer's Details show of the file.
#
#   version.sh WINE VERSION_INFO EXE RELEASE HOMEPAGE
set -u
wine=$1 reader=$2 exe=$3 release=$4 homepage=$5
. "$(dirname "$0")/../../../tests/tally.sh"
program=$(basename "$exe" .exe)
# 0.9.5r2 is 0.9.5.2; a release without its r is revision 0.
numbers=$(printf '%s\n' "$release" |
    sed -n -e 's/^\([0-9]*\.[0-9]*\.[0-9]*\)r\([0-9]*\)$/\1.\2/p' -e 's/^\([0-9]*\.[0-9]*\.[0-9]*\)$/\1.0/p')
[ -n "$numbers" ] || { echo "FAIL: the release $release has no four numbers"; exit 1; }
# A Unix path is a path on Wine's drive Z:, the whole file system.
shown=$(timeout 120 "$wine" "$reader" "$exe" </dev/null 2>/dev/null)
status=$?
printf '%s\n' "$shown"
if [ "$status" -eq 0 ]; then pass; else fail "version_info.exe could not read $exe"; fi
line() {  # line TEXT: the resource says TEXT, a whole line
    if printf '%s\n' "$shown" | grep -qxF -- "$1"; then pass; else fail "no line \"$1\""; fi
}
line "file version $numbers"
line "product version $numbers"
line "type application"
line "translation 0409 1200"
line "ProductName: varuroru"
line "ProductVersion: $release"
line "FileVersion: $release"
line "InternalName: $program"
line "OriginalFilename: $program.exe"
line "CompanyName: the varuroru authors"
line "LegalCopyright: Copyright (C) 2026 the varuroru authors. Free software under the MIT licence."
line "Comments: $homepage"
# What the program does, in its own words after its name.
if printf '%s\n' "$shown" | grep -Eq "^FileDescription: $program: [a-z].{20,}\$"; then pass
else fail "no FileDescription of $program's own"; fi
finish "the version resource of $program.exe"
