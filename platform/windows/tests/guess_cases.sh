#!/usr/bin/env bash
# varuroru-guess.exe's own cases under Wine, beyond the guesser's table
# (tests/e2e/guess.sh, run through wine): what only a Windows program or
# shell can set up. Through spawn.exe, words that are not valid UTF-16 and
# standard handles that are missing or fail; through `wine cmd /c`, whose
# redirections hand the program Windows file handles, the bytes of a long
# output; through a terminal, which Wine makes a console, names shown as
# characters.
#
#   guess_cases.sh GUESS_EXE SPAWN WINE LINUX_GUESS LINUX_PROGRAM
#
# LINUX_GUESS is the oracle: the Windows guesser writes the same bytes.
# LINUX_PROGRAM writes the fixtures. The environment (WINEPREFIX, a running
# wineserver, a UTF-8 locale) comes from CTest.
set -u
exe=$(realpath "$1")
spawn=$(realpath "$2")
wine=$3
linux_guess=$(realpath "$4")
linux=$(realpath "$5")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$exe" "$work/varuroru-guess.exe" && cp "$spawn" "$work/spawn.exe" || exit 1
# Nothing a case runs writes more than this.
ulimit -f 1024

. "$(dirname "$0")/wine_runs.sh"
fresh() {  # an empty directory for the case, the current one
    case=$1
    rm -rf "$work/case" && mkdir "$work/case" && cd "$work/case" || exit 1
    printf 'P\305\231\303\255li\305\241 \305\276lu\305\245ou\304\215k\303\275 k\305\257\305\210\n' > czech.txt
    "$linux" 852 czech.txt > czech.852
}
holds() {  # holds FILE TEXT: FILE holds exactly TEXT
    [ "$(od -An -tx1 < "$1")" = "$(printf '%s' "$2" | od -An -tx1)" ]
}

notUtf16=$'ERROR: An argument is not valid UTF-16.\n'
writeError=$'ERROR: Failed to write output.\n'

# Each word names a file that a lossy conversion could reach instead: the
# surrogate dropped, or made U+FFFD.
for line in 'a{U+D800}.852' '-a a{U+DC00}.852' 'czech.852 a{U+DBFF}' '-{U+D800}a'; do
    fresh "unpaired surrogate: $line"
    cp czech.852 a.852 && cp czech.852 $'a\357\277\275.852'
    spawned file:out.txt file:err.txt "..\\varuroru-guess.exe $line"
    expect 5 "$case"
    check "$case: message" holds err.txt "$notUtf16"
    check "$case: nothing written" test ! -s out.txt
done

for mode in null invalid broken; do
    fresh "standard output $mode"
    spawned "$mode" file:err.txt '..\varuroru-guess.exe czech.852'
    expect 4 "$case"
    check "$case: message" holds err.txt "$writeError"
done

# Many lines, each ending in a bare LF: no CR LF on the way.
fresh "a ranking redirected by cmd: the Linux guesser's bytes"
printf 'Dear Sir,\r\nthe parcel came today.\r\n' > ascii.txt
through_cmd '..\varuroru-guess.exe -a czech.852 czech.txt ascii.txt > out.txt 2> err.txt'
expect 0 "$case"
"$linux_guess" -a czech.852 czech.txt ascii.txt > expected.txt
check "$case: output" cmp -s out.txt expected.txt
check "$case: no message" test ! -s err.txt

fresh "the help redirected by cmd: the Linux guesser's bytes"
through_cmd '..\varuroru-guess.exe > out.txt 2> err.txt'
expect 0 "$case"
"$linux_guess" > expected.txt
check "$case: output" cmp -s out.txt expected.txt
check "$case: no message" test ! -s err.txt

# --- Wildcards: the program expands its own file words ----------------------

# cmd hands *.852 over as it is typed. The names come in the order of an
# NTFS directory for ASCII, letters as capitals ('_' after them), and by
# code point beyond it, whatever order the file system lists them in (Wine
# lists U+0100 before U+00FF, whose capital is U+0178): the Linux guesser
# given them so is the oracle.
fresh "a pattern: its matches, sorted"
cp czech.852 B.852 && cp czech.txt a.852 && cp czech.852 _x.852 && cp czech.852 'žluť.852' && cp czech.852 other.txt
cp czech.852 'ÿ.852' && cp czech.txt 'Ā.852'
through_cmd '..\varuroru-guess.exe *.852 > out.txt 2> err.txt'
expect 0 "$case"
"$linux_guess" a.852 B.852 czech.852 _x.852 'ÿ.852' 'Ā.852' 'žluť.852' > expected.txt
check "$case: output" cmp -s out.txt expected.txt
check "$case: no message" test ! -s err.txt

# After -a or --, and with the pattern's directory before each name; a
# pattern's "." and ".." are no names.
for options in '-a' '--'; do
    fresh "a pattern with a directory, after $options"
    mkdir sub only && cp czech.txt sub/x.txt && cp czech.852 sub/y.txt && cp czech.852 only/one.852
    mkdir oracle && cp czech.txt 'oracle/sub\x.txt' && cp czech.852 'oracle/sub\y.txt' &&
        cp czech.852 'oracle/only\one.852' && cp czech.852 oracle/czech.852
    through_cmd "..\\varuroru-guess.exe $options sub\\?.txt czech.852 only\\* > out.txt 2> err.txt"
    expect 0 "$case"
    (cd oracle && "$linux_guess" $options 'sub\x.txt' 'sub\y.txt' czech.852 'only\one.852') > expected.txt
    check "$case: output" cmp -s out.txt expected.txt
    check "$case: no message" test ! -s err.txt
done

# A pattern that matches nothing is the name, which opens nothing; a
# directory it matches is named as one.
fresh "a pattern that matches nothing, and one that matches a directory"
mkdir folder
through_cmd '..\varuroru-guess.exe *.none fold* czech.852 > out.txt 2> err.txt'
expect 2 "$case"
check "$case: output" holds out.txt $'czech.852: 852\n'
check "$case: messages" holds err.txt \
    $'*.none: ERROR: Failed to open input file.\nfolder: ERROR: Input file is a directory.\n'

# The first word is an option when it starts with -: never expanded, even
# where files would match it, one of them named as an option is.
fresh "an option word is no pattern"
cp czech.852 ./-x.852 && cp czech.852 ./-a || exit 1
through_cmd '..\varuroru-guess.exe -* > out.txt 2> err.txt'
expect 3 "$case"
check "$case: message" holds err.txt $'ERROR: Unknown option.\n'
check "$case: nothing written" test ! -s out.txt

# script gives Wine a terminal, which Wine makes the program's console; the
# console draws on it in UTF-8, with escape sequences and CR before LF.
fresh "a name beyond ASCII on the console shows as characters"
cp czech.852 'žluťoučký kůň.852'
timeout 60 script -qec "'$wine' '$work/varuroru-guess.exe' 'žluťoučký kůň.852' czech.txt" /dev/null \
    </dev/null > screen.txt 2>&1
status=$?
expect 0 "$case"
LC_ALL=C sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' -e 's/\r//g' screen.txt > shown.txt
check "$case: the lines" holds shown.txt $'žluťoučký kůň.852: 852\nczech.txt: utf-8\n'

# A four-byte sequence that the console writer's 4,096-byte piece cuts, and
# 4,096 bytes of ASCII after it: the next piece, the sequence's first three
# bytes and those, is 4,097 UTF-16 units, and shows whole. 371 lines of 11
# bytes and 12 before it put the sequence at byte 4,093. Wine's console
# draws a surrogate pair on the terminal as two U+FFFD, each unit alone.
fresh "a four-byte sequence across the console writer's piece shows whole"
printf 'hello\n' > a.txt && cp a.txt 'xxxxxxxxxxxx😀.txt'
words=$(for _ in $(seq 371); do printf 'a.txt '; done; printf 'xxxxxxxxxxxx😀.txt'
        for _ in $(seq 400); do printf ' a.txt'; done)
# shellcheck disable=SC2086
"$linux_guess" $words > expected.txt
check "$case: the sequence at byte 4,093" test "$(grep -bo '😀' expected.txt | cut -d: -f1)" = 4093
timeout 60 script -qec "'$wine' '$work/varuroru-guess.exe' $words" /dev/null </dev/null > screen.txt 2>&1
status=$?
expect 0 "$case"
LC_ALL=C sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' -e 's/\r//g' screen.txt > shown.txt
sed 's/😀/\xef\xbf\xbd\xef\xbf\xbd/' expected.txt > drawn.txt
check "$case: every line whole" cmp -s shown.txt drawn.txt

finish "Windows guesser cases"
