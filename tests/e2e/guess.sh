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
# ASCII as far as the read goes, the letters after it: 437, and said so.
row "ASCII as far as read" 0 '437\n' 'late.852: WARNING: The first MiB is ASCII and the rest was not read.\n' late.852
row "ASCII as far as read, ranked" 0 "437 (ASCII as far as read)\n100.0%%  $all_pages\n" '' -a late.852
# The line for scripts: name, word, kind, confidence, warnings; a line for
# one file too, and none for a file that can't be read.
row "table" 0 'czech.852\t852\tcodepage\t100.0\t-\nczech.txt\tutf-8\tutf-8\t100.0\t-\nascii.txt\t437\tascii\t100.0\t-\nempty.txt\t437\tempty\t100.0\t-\n' '' \
    -t czech.852 czech.txt ascii.txt empty.txt
row "table of one file" 0 'russian.866\t866\tcodepage\t100.0\t-\n' '' -t russian.866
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
    row "name with a newline in the table" 0 '"new\\nline.852"\t852\tcodepage\t100.0\t-\n' '' -t $'new\nline.852'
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
