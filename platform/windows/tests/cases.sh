#!/usr/bin/env bash
# The Windows program's own cases, under Wine: what only Windows has, or
# what only a Windows shell or program can set up. They go through
# `wine cmd /c`, whose redirections hand the program Windows file handles
# (a redirection by bash hands Wine a Unix descriptor), or through
# spawn.exe, which starts it with standard handles and command-line units
# that no shell can give, or through a terminal (script), which Wine makes
# a console.
#
#   cases.sh EXE SPAWN WINE LINUX_PROGRAM
#
# LINUX_PROGRAM is the oracle for converted bytes and dumps: the Windows
# program writes the same bytes. The tests' environment (WINEPREFIX, a
# running wineserver, a UTF-8 locale) comes from CTest.
set -u
exe=$(realpath "$1")
spawn=$(realpath "$2")
wine=$3
linux=$(realpath "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$exe" "$work/varuroru.exe" && cp "$spawn" "$work/spawn.exe" || exit 1

. "$(dirname "$0")/../../../tests/tally.sh"
fresh() {  # an empty directory for the case, the current one
    case=$1
    rm -rf "$work/case" && mkdir "$work/case" && cd "$work/case" || exit 1
}
# Runs a command line through cmd in the case's directory; the program is
# ..\varuroru.exe. Sets status to cmd's exit code, the program's. The line
# holds no quotes: Wine hands them to cmd escaped with backslashes, which
# cmd does not take away. A word with a blank goes through spawn.exe.
through_cmd() {
    "$wine" cmd /c "$1" </dev/null >"$work/wine.out" 2>&1
    status=$?
}
# Runs spawn.exe OUT ERR COMMAND-LINE in the case's directory.
spawned() {
    "$wine" "$work/spawn.exe" "$@" </dev/null >"$work/wine.out" 2>&1
    status=$?
}
# FILE holds exactly the bytes of the printf format given.
holds() {
    local file=$1
    shift
    # shellcheck disable=SC2059
    printf "$@" > "$work/expected"
    cmp -s "$file" "$work/expected"
}
# The current directory holds exactly the names given.
only() {
    [ "$(LC_ALL=C ls -A)" = "$(if [ $# -gt 0 ]; then printf '%s\n' "$@" | LC_ALL=C sort; fi)" ]
}
expect() {  # expect STATUS WHAT-FAILED [TESTS...]: status and then each test
    local want=$1 what=$2
    shift 2
    if [ "$status" != "$want" ]; then
        fail "$what: exit code $status, expected $want ($(head -c 300 "$work/wine.out"))"
        return
    fi
    pass
}
check() {  # check WHAT COMMAND...
    local what=$1
    shift
    if "$@"; then pass; else fail "$what"; fi
}

exists=$'ERROR: output file already exists.\n'
cannotOpen=$'ERROR: Failed to open input file.\n'
selfError=$'ERROR: Input file is output file.\n'
writeError=$'ERROR: Failed to write output.\n'
notUtf16=$'ERROR: An argument is not valid UTF-16.\n'
notWritten=$'ERROR: output file could not be written.\n'

# --- Input that is the output file, told by volume and file index ---------

fresh "input appended to itself"
printf 'keep\n' > in.txt
through_cmd '..\varuroru.exe 437 in.txt >> in.txt 2> err.txt'
expect 2 "$case"
check "$case: message" holds err.txt '%s' "$selfError"
check "$case: the file is untouched" holds in.txt 'keep\n'

fresh "input appended to itself (reverse)"
printf 'keep\202\n' > in.txt
through_cmd '..\varuroru.exe -r 852 in.txt >> in.txt 2> err.txt'
expect 2 "$case"
check "$case: the file is untouched" holds in.txt 'keep\202\n'

fresh "input named in another case"
printf 'keep\n' > in.txt
through_cmd '..\varuroru.exe 437 IN.TXT >> in.txt 2> err.txt'
expect 2 "$case"
check "$case: the file is untouched" holds in.txt 'keep\n'

fresh "input reached by a hard link"
printf 'keep\n' > in.txt
ln in.txt link.txt
through_cmd '..\varuroru.exe 437 link.txt >> in.txt 2> err.txt'
expect 2 "$case"
check "$case: the file is untouched" holds in.txt 'keep\n'

fresh "input emptied by > converts to nothing"
printf 'gone\n' > in.txt
through_cmd '..\varuroru.exe 437 in.txt > in.txt 2> err.txt'
expect 0 "$case"
check "$case: empty" test ! -s in.txt
check "$case: no message" test ! -s err.txt

fresh "a copy of the output file is no output file"
printf 'one\n' > out.txt
cp out.txt copy.txt
through_cmd '..\varuroru.exe 437 copy.txt >> out.txt 2> err.txt'
expect 0 "$case"
check "$case: appended" holds out.txt 'one\none\n'

# --- Binary standard output through a handle cmd opened -------------------

fresh "CR LF, lone CR and Ctrl-Z pass forward unchanged"
printf 'a\r\nb\rc\032d\n\303\251' > in.txt
through_cmd '..\varuroru.exe 437 in.txt > out.txt'
expect 0 "$case"
check "$case: bytes" holds out.txt 'a\r\nb\rc\032d\n\202'

fresh "CR LF, lone CR and Ctrl-Z pass reverse unchanged"
printf 'a\r\nb\rc\032d\n\202' > in.txt
through_cmd '..\varuroru.exe -r 437 in.txt > out.txt'
expect 0 "$case"
check "$case: bytes" holds out.txt 'a\r\nb\rc\032d\n\303\251'

fresh "a word with * is a name, not a pattern"
printf 'a\n' > a.txt
printf 'b\n' > b.txt
through_cmd '..\varuroru.exe 437 *.txt > out.txt'
expect 2 "$case"
check "$case: message" holds out.txt '%s' "$cannotOpen"

# --- Names in Czech, Polish and Cyrillic, for the input and the dump ------

text='P\305\231\303\255li\305\241 \305\272d\305\272b\305\202o \320\277\320\270\321\201\321\214\320\274\320\276 \342\202\254\n'
for name in 'žluťoučký.txt:852' 'źdźbło.txt:maz' 'письмо.txt:866' 'Příliš.txt:kam'; do
    file=${name%:*} encid=${name##*:}
    fresh "input named $file"
    printf "$text" > "$file"
    through_cmd "..\\varuroru.exe $encid $file > out.txt"
    expect 0 "$case"
    "$linux" "$encid" "$file" > expected
    check "$case: the Linux program's bytes" cmp -s out.txt expected
done

fresh "input named in Czech with blanks, quoted"
printf "$text" > 'žluťoučký kůň úpěl.txt'
spawned file:out.txt file:err.txt '..\varuroru.exe 852 "žluťoučký kůň úpěl.txt"'
expect 0 "$case"
"$linux" 852 'žluťoučký kůň úpěl.txt' > expected
check "$case: the Linux program's bytes" cmp -s out.txt expected

fresh "reverse of a file named in Cyrillic"
printf '\217\340\250\242\245\342 \\u20AC\n' > 'отчёт.866'
through_cmd '..\varuroru.exe -r 866 отчёт.866 > out.txt'
expect 0 "$case"
check "$case: UTF-8" holds out.txt '\320\237\321\200\320\270\320\262\320\265\321\202 \342\202\254\n'

fresh "a missing input named in Czech"
printf 'x' > 'nezije.txt'
through_cmd '..\varuroru.exe 852 nežije.txt > out.txt'
expect 2 "$case"
check "$case: message" holds out.txt '%s' "$cannotOpen"

for file in 'mapa-ěščřžýáíé.bin:852' 'mapa-łódź.bin:maz' 'карта.bin:866'; do
    name=${file%:*} encid=${file##*:}
    fresh "dump named $name"
    through_cmd "..\\varuroru.exe -d $encid $name > out.txt"
    expect 0 "$case"
    "$linux" -d "$encid" "$work/expected.bin" > /dev/null
    check "$case: the Linux program's dump under that very name" cmp -s "$name" "$work/expected.bin"
    check "$case: nothing else" only "$name" out.txt
    rm -f "$work/expected.bin"
done

fresh "dump named beyond the Basic Multilingual Plane"
spawned file:out.txt file:err.txt '..\varuroru.exe -d 437 {U+D83D}{U+DE00}.bin'
expect 0 "$case"
check "$case: the file 😀.bin" test "$(wc -c < '😀.bin')" = 256

# --- Device names and directories as the dump target ----------------------

for name in NUL nul CON COM1 com9 LPT1 AUX PRN nul.txt Com1.log 'NUL:' 'nul .txt' 'CONOUT$' 'conin$' \
        'adir\nul' 'adir/CON.bin' 'COM¹' '\\.\NUL'; do
    fresh "dump to the device name $name"
    mkdir adir
    if [ "$name" = 'nul .txt' ]; then
        spawned file:out.txt file:NUL "..\\varuroru.exe -d 437 \"$name\""
    else
        through_cmd "..\\varuroru.exe -d 437 $name > out.txt"
    fi
    expect 1 "$case"
    check "$case: message" holds out.txt '%s' "$exists"
    check "$case: nothing made" only adir out.txt
    check "$case: nothing made in adir" test -z "$(ls -A adir)"
done

for name in 'adir' 'adir\' 'adir/.'; do
    fresh "dump to the directory $name"
    mkdir adir
    through_cmd "..\\varuroru.exe -d 437 $name > out.txt"
    expect 1 "$case"
    check "$case: message" holds out.txt '%s' "$exists"
    check "$case: nothing made" test -z "$(ls -A adir)"
done

fresh "dump into a subdirectory, named with backslashes and in full"
mkdir sub
through_cmd '..\varuroru.exe -d 852 sub\rel.bin && ..\varuroru.exe -d 852 %CD%\sub\full.bin'
expect 0 "$case"
"$linux" -d 852 "$work/expected.bin" > /dev/null
check "$case: relative" cmp -s sub/rel.bin "$work/expected.bin"
check "$case: full" cmp -s sub/full.bin "$work/expected.bin"
check "$case: nothing else" test "$(ls -A sub | tr '\n' ' ')" = "full.bin rel.bin "
rm -f "$work/expected.bin"

fresh "an existing dump is kept"
printf 'mine\n' > out.bin
through_cmd '..\varuroru.exe -d 852 out.bin > out.txt'
expect 1 "$case"
check "$case: message" holds out.txt '%s' "$exists"
check "$case: kept" holds out.bin 'mine\n'

# A dump whose writes fail (a file size limit: Wine's writes then fail as
# a full disk's would) leaves nothing, not even its new file.
fresh "a dump that can't be written leaves nothing"
printed=$(bash -c 'trap "" XFSZ; ulimit -f 0; exec "$@"' limited "$wine" "$work/varuroru.exe" -d 852 out.bin \
          2>&1 </dev/null)
status=$?
expect 1 "$case"
check "$case: message" test "$printed" = "${notWritten%$'\n'}"
check "$case: nothing left" only

# --- Arguments that are not valid UTF-16 -----------------------------------

# Each word names a file that a lossy conversion could reach instead:
# the surrogate dropped, or made U+FFFD.
for line in '852 a{U+D800}.txt' '852 a{U+DC00}.txt' '852 a{U+DBFF}' '852 {U+DC00}{U+D800}a.txt' \
        '85{U+D800}2 a.txt' '-d 437 a{U+DFFF}.bin' '-l{U+D800}' '-r 437 a{U+D800}.txt'; do
    fresh "unpaired surrogate: $line"
    printf 'wrong file\n' > a.txt
    printf 'wrong file\n' > $'a\357\277\275.txt'
    printf 'wrong file\n' > $'a\357\277\275'
    spawned file:out.txt file:err.txt "..\\varuroru.exe $line"
    expect 5 "$case"
    check "$case: message" holds err.txt '%s' "$notUtf16"
    check "$case: nothing written" test ! -s out.txt
    check "$case: nothing made" only a.txt $'a\357\277\275' $'a\357\277\275.txt' err.txt out.txt
done

# --- Standard handles that are not there, or fail ---------------------------

for mode in null invalid broken; do
    fresh "standard output $mode: a conversion fails"
    printf 'text\n' > in.txt
    spawned "$mode" file:err.txt '..\varuroru.exe 437 in.txt'
    expect 4 "$case"
    check "$case: message" holds err.txt '%s' "$writeError"
    check "$case: the input is untouched" holds in.txt 'text\n'

    fresh "standard output $mode: the list fails"
    spawned "$mode" file:err.txt '..\varuroru.exe -l'
    expect 4 "$case"
    check "$case: message" holds err.txt '%s' "$writeError"

    fresh "standard output $mode: a dump prints nothing and succeeds"
    spawned "$mode" file:err.txt '..\varuroru.exe -d 437 out.bin'
    expect 0 "$case"
    "$linux" -d 437 "$work/expected.bin" > /dev/null
    check "$case: the dump" cmp -s out.bin "$work/expected.bin"
    check "$case: no message" test ! -s err.txt
    rm -f "$work/expected.bin"
done

fresh "a pipe whose reader has gone ends a long conversion at once"
head -c 300000 /dev/zero | tr '\0' 'a' > in.txt
spawned broken file:err.txt '..\varuroru.exe 437 in.txt'
expect 4 "$case"
check "$case: message once" holds err.txt '%s' "$writeError"

fresh "no standard output and no standard error"
printf 'text\n' > in.txt
spawned null null '..\varuroru.exe 437 in.txt'
expect 4 "$case"

# --- The console: characters, not bytes ------------------------------------

# script gives Wine a terminal, which Wine makes the program's console; the
# console draws on the terminal in UTF-8, with its own escape sequences
# and CR before each LF, which go before the comparison.
console_text() {
    LC_ALL=C sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' -e 's/\r//g' "$1"
}
fresh "reverse output on the console shows the characters"
printf 'P\375\241\347ern\330 \\u20AC\n' > in.852
timeout 60 script -qec "'$wine' '$work/varuroru.exe' -r 852 in.852" /dev/null </dev/null > screen.txt 2>&1
status=$?
expect 0 "$case"
console_text screen.txt > shown.txt
check "$case: Příšerně €" holds shown.txt 'P\305\231\303\255\305\241ern\304\233 \342\202\254\n'

# 80 bytes a line: the program's 64 KB buffer ends between the two bytes
# of an é, which the console must still show whole.
fresh "a character cut by the output buffer shows whole on the console"
line=a$(printf '\202%.0s' $(seq 39))
for _ in $(seq 1000); do printf '%s\n' "$line"; done > in.437
timeout 60 script -qec "'$wine' '$work/varuroru.exe' -r 437 in.437" /dev/null </dev/null > screen.txt 2>&1
status=$?
expect 0 "$case"
console_text screen.txt > shown.txt
"$linux" -r 437 in.437 > expected.txt
check "$case: every é whole" cmp -s shown.txt expected.txt

finish "windows cases"
