#!/bin/bash
# varuroru-guess end to end: one row per case, its argument words, the
# standard output and error it must write and its exit code; then the
# round trip through varuroru that the one word is for.
#
#   guess.sh VARURORU_GUESS VARURORU [LAUNCHER...]
#
# VARURORU_GUESS runs through LAUNCHER when one is given: wine, for
# varuroru-guess.exe, which writes the same bytes. VARURORU is the build
# machine's own program, which writes the fixtures.
set -u
guess=$1 varuroru=$2
shift 2
launcher=("$@")
work=$(mktemp -d)
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
. "$(dirname "$0")/../tally.sh"
cd "$work" || exit 1

# The fixtures. Czech and Russian text as varuroru writes it into 852 and
# 866; UTF-8; ASCII; nothing; a program's first bytes; a directory.
printf 'P\xc5\x99\xc3\xadli\xc5\xa1 \xc5\xbelu\xc5\xa5ou\xc4\x8dk\xc3\xbd k\xc5\xaf\xc5\x88 \xc3\xbap\xc4\x9bl \xc4\x8f\xc3\xa1belsk\xc3\xa9 \xc3\xb3dy.\n' > czech.txt
printf '\xd0\xa1\xd1\x8a\xd0\xb5\xd1\x88\xd1\x8c \xd0\xb6\xd0\xb5 \xd0\xb5\xd1\x89\xd1\x91 \xd1\x8d\xd1\x82\xd0\xb8\xd1\x85 \xd0\xbc\xd1\x8f\xd0\xb3\xd0\xba\xd0\xb8\xd1\x85 \xd0\xb1\xd1\x83\xd0\xbb\xd0\xbe\xd0\xba.\n' > russian.txt
"$varuroru" 852 czech.txt > czech.852
"$varuroru" 866 russian.txt > russian.866
printf 'Dear Sir,\r\nthe parcel came today.\r\n' > ascii.txt
: > empty.txt
printf '\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x3e\x00\x01\x00\x00\x00\x40\x10\x00\x00' > program.bin
mkdir folder
# Names beyond ASCII: on Windows they go through UTF-16 both for the open
# and for the question whether a directory stands there.
cp czech.852 'žluťoučký kůň.852'
mkdir 'složka'
printf 'secret\n' > locked.txt
chmod 000 locked.txt
# Russian in two encodings that are none of the twelve, as glibc's iconv
# writes them: windows-1251, and UTF-16 with its byte order mark.
iconv -f utf-8 -t windows-1251 russian.txt > russian.1251
{ printf '\xff\xfe'; iconv -f utf-8 -t utf-16le russian.txt; } > russian.utf16
# Bytes above 127 in no order a language has (the ZX81's generator):
# no page reads them as text.
LC_ALL=C awk 'BEGIN { x = 1; for (i = 0; i < 2048; i++) { x = (x * 75 + 74) % 65537; printf "%c", 128 + x % 128 } }' > noise.bin
# A link to a folder is a directory as well.
ln -s folder link
# ASCII for the first MiB, the Czech letters after it.
{ head -c 1048576 /dev/zero | tr '\0' 'a'; cat czech.852; } > late.852
# Nothing a case runs writes more than this, or runs longer.
ulimit -f 1024

help_first_line=$("${launcher[@]}" "$guess" | head -n 1)
all_pages='437 775 808 850 852 857 858 866 1250 1252 kam maz'

# Runs the guesser, through the launcher if there is one, standard output
# into the file OUT and standard error into err, and sets got to its exit
# code. Wine fails to start a process now and then on a loaded machine: it
# ends with 1 and says nothing, which the guesser never does, and that
# start is made again, once, with a note.
launched() {  # launched OUT WORD...
    local into=$1
    shift
    timeout 20 "${launcher[@]}" "$guess" "$@" > "$into" 2> err
    got=$?
    if [ "${#launcher[@]}" -gt 0 ] && [ "$got" -eq 1 ] && [ ! -s err ] && { [ ! -f "$into" ] || [ ! -s "$into" ]; }; then
        echo "note: ${launcher[0]} could not start the guesser for \"$case\"; running it again"
        timeout 20 "${launcher[@]}" "$guess" "$@" > "$into" 2> err
        got=$?
    fi
}
# row NAME EXIT STDOUT STDERR WORD...: STDOUT and STDERR as printf writes them.
row()
{
    local name=$1 code=$2 out=$3 err=$4
    shift 4
    case=$name
    launched out "$@"
    printf -- "$out" > want.out
    printf -- "$err" > want.err
    if [ "$got" -ne "$code" ] || ! cmp -s out want.out || ! cmp -s err want.err; then
        fail "$name: exit $got (want $code)"
        echo "  standard output:"; od -c out | sed 's/^/    /'
        echo "  wanted:"; od -c want.out | sed 's/^/    /'
        echo "  standard error:"; sed 's/^/    /' err
        echo "  wanted:"; sed 's/^/    /' want.err
    else pass; fi
}

# line_row NAME EXIT PATTERN WORD...: a single line of standard output that
# the extended regular expression PATTERN matches whole, nothing on
# standard error; for the fields that the model's figures decide.
line_row()
{
    local name=$1 code=$2 pattern=$3
    shift 3
    case=$name
    launched out "$@"
    if [ "$got" -ne "$code" ] || [ "$(wc -l < out)" -ne 1 ] || ! grep -Eqx -- "$pattern" out || [ -s err ]; then
        fail "$name: exit $got (want $code)"
        echo "  standard output:"; sed 's/^/    /' out
        echo "  wanted, a line of: $pattern"
        echo "  standard error:"; sed 's/^/    /' err
    else pass; fi
}
t=$'\t'
# A sure guess's confidence, which the model's figures decide.
sure='(100|[5-9][0-9])\.[0-9]'

row "852 text" 0 '852\n' '' czech.852
row "866 text" 0 '866\n' '' russian.866
row "UTF-8" 0 'utf-8\n' '' czech.txt
# Every page reads ASCII and nothing alike; 437 reads them unchanged.
row "ASCII" 0 '437\n' '' ascii.txt
row "empty" 0 '437\n' '' empty.txt
row "several files" 0 'czech.852: 852\nczech.txt: utf-8\nascii.txt: 437\n' '' czech.852 czech.txt ascii.txt
row "ranking of ASCII: one group" 0 "437\n100.0%%  $all_pages\n" '' -a ascii.txt
row "ranking of UTF-8" 0 'utf-8\n' '' -a czech.txt
# Standard output keeps the one word; the doubt goes to standard error.
row "binary" 0 '437\n' 'program.bin: WARNING: Low confidence in the guess.\n' program.bin
row "binary ranked" 0 "437 (low confidence)\n100.0%%  $all_pages\n" '' -a program.bin
row "no such file" 2 '' 'nothing.txt: ERROR: Failed to open input file.\n' nothing.txt
row "directory" 2 '' 'folder: ERROR: Input file is a directory.\n' folder
row "name beyond ASCII" 0 '852\n' '' 'žluťoučký kůň.852'
row "directory named beyond ASCII" 2 '' 'složka: ERROR: Input file is a directory.\n' 'složka'
row "read error" 2 '' '/proc/self/mem: ERROR: Failed to read input file.\n' /proc/self/mem
# The files that can be read are guessed all the same.
row "one of several missing" 2 'czech.852: 852\nascii.txt: 437\n' 'nothing.txt: ERROR: Failed to open input file.\n' \
    czech.852 nothing.txt ascii.txt
row "link to a directory" 2 '' 'link: ERROR: Input file is a directory.\n' link
row "unknown option" 3 '' 'ERROR: Unknown option.\n' -x czech.852
row "ranking of nothing" 3 '' 'ERROR: No input file.\n' -a
row "table of nothing" 3 '' 'ERROR: No input file.\n' -t
# Several rankings, an empty line between each two; none after the last.
row "rankings of several files" 0 \
    "ascii.txt: 437\n100.0%%  $all_pages\n\nczech.txt: utf-8\n\nprogram.bin: 437 (low confidence)\n100.0%%  $all_pages\n" '' \
    -a ascii.txt czech.txt program.bin
# Another encoding: its name, which the ranking puts above the pages, with
# no confidence of its own; in the table, kind "other" and no confidence.
row "another encoding" 0 'windows-1251\n' '' russian.1251
case="another encoding ranked"
launched out -a russian.1251 russian.utf16
if [ "$got" -eq 0 ] && [ ! -s err ] && [ "$(head -n 2 out)" = "russian.1251: windows-1251
     -  windows-1251" ] && [ "$(grep -A 1 '^russian.utf16: ' out)" = "russian.utf16: utf-16le
     -  utf-16le" ] && [ "$(grep -c '^$' out)" -eq 1 ]; then pass; else
    fail "another encoding ranked: exit $got"; sed 's/^/    /' out err
fi
row "another encoding in the table" 0 'russian.1251\twindows-1251\tother\t-\t-\nrussian.utf16\tutf-16le\tother\t-\t-\n' '' \
    -t russian.1251 russian.utf16
# unknown: a word, and a low confidence, that no page reads the bytes.
row "unknown" 0 'unknown\n' 'noise.bin: WARNING: Low confidence in the guess.\n' noise.bin
row "unknown in the table" 0 'noise.bin\tunknown\tunknown\t-\tlow-confidence\n' '' -t noise.bin
case="unknown ranked"
launched out -a noise.bin
if [ "$got" -eq 0 ] && [ ! -s err ] && [ "$(head -n 2 out)" = "unknown (low confidence)
     -  unknown" ] && [ "$(wc -l < out)" -gt 2 ]; then pass; else
    fail "unknown ranked: exit $got"; sed 's/^/    /' out err
fi
# ASCII as far as the read goes, the letters after it: 437, and said so.
row "ASCII as far as read" 0 '437\n' 'late.852: WARNING: The first MiB is ASCII and the rest was not read.\n' late.852
row "ASCII as far as read, ranked" 0 "437 (ASCII as far as read)\n100.0%%  $all_pages\n" '' -a late.852
# The line for scripts: name, word, kind, confidence, warnings; a line for
# one file too, and none for a file that can't be read.
row "table" 0 'czech.txt\tutf-8\tutf-8\t100.0\t-\nascii.txt\t437\tascii\t100.0\t-\nempty.txt\t437\tempty\t100.0\t-\n' '' \
    -t czech.txt ascii.txt empty.txt
line_row "table of a code page" 0 "czech\\.852${t}852${t}codepage$t$sure$t-" -t czech.852
line_row "table of another" 0 "russian\\.866${t}866${t}codepage$t$sure$t-" -t russian.866
row "table's warnings" 0 'program.bin\t437\tascii\t100.0\tlow-confidence,binary\nlate.852\t437\tascii\t100.0\tascii-so-far\n' '' \
    -t program.bin late.852
row "table without the unreadable" 2 'ascii.txt\t437\tascii\t100.0\t-\n' 'nothing.txt: ERROR: Failed to open input file.\n' \
    -t nothing.txt ascii.txt
row "-- ends the options" 0 '852\n' '' -- czech.852
row "a file named -" 2 '' '-: ERROR: Failed to open input file.\n' -

# A name with a control character is quoted, its controls escaped, so that
# each file stays one line; so is one that begins with a double quote.
# Linux alone: Wine gives such names no Windows form.
if [ "${#launcher[@]}" -eq 0 ]; then
    cp czech.852 $'new\nline.852'
    cp ascii.txt $'tab\tand\033escape\177 "q" \\.txt'
    cp ascii.txt '"quoted'
    row "name with a newline" 0 '"new\\nline.852": 852\nascii.txt: 437\n' '' $'new\nline.852' ascii.txt
    line_row "name with a newline in the table" 0 '"new\\nline\.852"'"${t}852${t}codepage$t$sure$t-" -t $'new\nline.852'
    row "name with controls, ranked" 0 \
        '"tab\\tand\\033escape\\177 \\"q\\" \\\\.txt": 437\n100.0%%  '"$all_pages"'\n\n"\\"quoted": 437\n100.0%%  '"$all_pages"'\n' '' \
        -a $'tab\tand\033escape\177 "q" \\.txt' '"quoted'
    row "name with a newline not found" 2 '' '"no\\nsuch": ERROR: Failed to open input file.\n' $'no\nsuch'
    cp program.bin $'bin\nary'
    row "name with a newline, a warning" 0 '437\n' '"bin\\nary": WARNING: Low confidence in the guess.\n' $'bin\nary'
fi

# A file that can't be read: for root, whom no mode stops, as another user.
# Not through a launcher as root: Wine runs for no user but the owner of
# its prefix, and for root the mode stops nothing. The files that can't be
# opened at all stand for it there.
if [ "${#launcher[@]}" -gt 0 ] && [ "$(id -u)" -eq 0 ]; then
    echo "skipped through ${launcher[0]} as root: a file that can't be read"
else
    if [ "$(id -u)" -eq 0 ]; then
        # A copy of the program where that user may run it: the build tree
        # may lie where others can't reach.
        chmod o+x "$work"
        cp "$guess" "$work/guess-copy" && chmod 755 "$work/guess-copy"
        timeout 20 setpriv --reuid=nobody --regid=nogroup --clear-groups "$work/guess-copy" "$work/locked.txt" > out 2> err
    else
        timeout 20 "${launcher[@]}" "$guess" "$work/locked.txt" > out 2> err
    fi
    got=$?
    if [ "$got" -ne 2 ] || [ -s out ] || [ "$(cat err)" != "$work/locked.txt: ERROR: Failed to open input file." ]; then
        fail "unreadable file: exit $got, $(cat out) / $(cat err)"
    else pass; fi
fi

case="full output"
launched /dev/full czech.852
if [ "$got" -ne 4 ] || [ "$(cat err)" != "ERROR: Failed to write output." ]; then
    fail "full output: exit $got, $(cat err)"
else pass; fi

case $help_first_line in
"varuroru-guess v"*" Copyright (C) 2026 the varuroru authors") pass ;;
*) fail "help: $help_first_line" ;;
esac

# The word is what varuroru -r reads the file with.
for file in czech.852 russian.866; do
    case="$file read back"
    launched word.txt "$file"
    "$varuroru" -r "$(cat word.txt)" "$file" > back.txt
    original=${file%.*}.txt
    if cmp -s back.txt "$original"; then pass; else fail "$file did not come back as $original"; fi
done

finish "guess"
