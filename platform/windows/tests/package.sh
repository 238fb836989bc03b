#!/bin/sh
# Checks the Windows package.
#
#   package.sh contents ZIP EXE RELEASE LICENSE MANPAGE GUESS_EXE GUESS_MANPAGE
#       the archive's names and files, and every message each program
#       holds told in its README.txt and in the program's manual page;
#   package.sh wine ZIP WINE LINUX_PROGRAM LINUX_GUESS
#       unpacks it and runs varuroru.exe and varuroru-guess.exe from it
#       under Wine, as its README says, with the Linux programs' output as
#       the oracle.
set -u
mode=$1 archive=$2

. "$(dirname "$0")/../../../tests/tally.sh"
. "$(dirname "$0")/../../../tests/packaging/checks.sh"


unpack "$archive" "$scratch/unpacked"
here=$scratch/unpacked

case $mode in
contents)
    exe=$3 release=$4 license=$5 manpage=$6 guess_exe=$7 guess_manpage=$8
    unzip -Z1 "$archive" | LC_ALL=C sort > "$scratch/names"
    printf '%s\n' LICENSE.txt README.txt varuroru-guess.exe varuroru.exe > "$scratch/want"
    cases=$((cases + 1))
    cmp -s "$scratch/want" "$scratch/names" || {
        fail "the archive holds other names"
        diff "$scratch/want" "$scratch/names"
    }
    check cmp -s "$exe" "$here/varuroru.exe"
    check cmp -s "$guess_exe" "$here/varuroru-guess.exe"

    check crlf_only "$here/README.txt"
    check crlf_only "$here/LICENSE.txt"
    check test "$(tr -d '\r' < "$here/LICENSE.txt" | od -An -tx1)" = "$(od -An -tx1 < "$license")"
    check grep -q "^varuroru $release for Windows" "$here/README.txt"
    for text in 'varuroru.exe 852 brief.txt > BRIEF.852' 'Mazovia (a.k.a. CP667, CP790 or CP991)' 'MIT' \
            'varuroru-guess.exe -a PISMO.TXT' 'cmd /c "varuroru.exe 852 a.txt > A.852"' 'PowerShell 7.4' \
            'varuroru-guess.exe *.txt'; do
        check grep -qF -- "$text" "$here/README.txt"
    done
    # Each program's manual page as a reader sees it, flattened as the
    # manual page's own test does, and its messages.
    told()
    {
        mandoc -Tascii -Owidth=1000 "$2" | sed 's/.\x08//g' | tr -s ' \t\n' '   ' > "$scratch/manual" ||
            fail "mandoc could not format $2"
        LC_ALL=C grep -ao '\(ERROR\|WARNING\): [A-Za-z0-9 -]*\.' "$1" | sort -u > "$scratch/messages"
        check test "$(wc -l < "$scratch/messages")" -ge "$3"
        while IFS= read -r message; do
            check grep -qF -- "$message" "$here/README.txt"
            check grep -qF -- "$message" "$scratch/manual"
        done < "$scratch/messages"
    }
    told "$exe" "$manpage" 10
    told "$guess_exe" "$guess_manpage" 8
    finish "Windows package checks"
    ;;
wine)
    wine=$3 linux=$4 linux_guess=$5
    cd "$here" || exit 1
    # The README's example: a UTF-8 letter in Czech to code page 852, into
    # a file of another name (BRIEF.TXT would be brief.txt itself).
    printf 'Dobr\303\275 den, p\305\231\303\255t\303\255 t\303\275den \342\202\254\n' > brief.txt
    "$wine" cmd /c 'varuroru.exe 852 brief.txt > BRIEF.852' </dev/null >"$scratch/wine.out" 2>&1
    check test $? -eq 0
    "$linux" 852 brief.txt > "$scratch/BRIEF.TXT"
    check cmp -s BRIEF.852 "$scratch/BRIEF.TXT"
    "$wine" cmd /c 'varuroru.exe -l > LIST.TXT' </dev/null >>"$scratch/wine.out" 2>&1
    check test $? -eq 0
    "$linux" -l > "$scratch/LIST.TXT"
    check cmp -s LIST.TXT "$scratch/LIST.TXT"
    "$wine" cmd /c 'varuroru.exe 999 brief.txt > UNKNOWN.TXT' </dev/null >>"$scratch/wine.out" 2>&1
    check test $? -eq 1
    check test "$(cat UNKNOWN.TXT)" = "ERROR: Unknown target encoding."
    # The guesser's example: the letter in 852 named, and the ranking.
    cp BRIEF.852 PISMO.TXT
    "$wine" cmd /c 'varuroru-guess.exe PISMO.TXT > GUESS.TXT' </dev/null >>"$scratch/wine.out" 2>&1
    check test $? -eq 0
    check test "$(cat GUESS.TXT)" = 852
    "$wine" cmd /c 'varuroru-guess.exe -a PISMO.TXT brief.txt > RANKING.TXT' </dev/null >>"$scratch/wine.out" 2>&1
    check test $? -eq 0
    "$linux_guess" -a PISMO.TXT brief.txt > "$scratch/RANKING.TXT"
    check cmp -s RANKING.TXT "$scratch/RANKING.TXT"
    [ "$failures" -eq 0 ] || cat "$scratch/wine.out"
    finish "Windows package checks under Wine"
    ;;
*)
    echo "usage: package.sh contents ZIP EXE RELEASE LICENSE MANPAGE GUESS_EXE GUESS_MANPAGE |" \
         "wine ZIP WINE LINUX_PROGRAM LINUX_GUESS" >&2
    exit 2
    ;;
esac
