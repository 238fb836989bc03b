#!/usr/bin/env bash
# The Windows program's own cases, under Wine: what only Windows has, or
# what only a Windows shell or program can set up. They go through
# `wine cmd /c`, whose redirections hand the program Windows file handles
# (a redirection by bash hands Wine a Unix descriptor), or through
# spawn.exe, which starts it with standard handles and command-line units
# that no shell can give, or through a terminal (script), which Wine makes
# a console.
#
#   cases.sh EXE SPAWN WINE WINESERVER LINUX_PROGRAM FAULT_SHIM
#
# LINUX_PROGRAM is the oracle for converted bytes and dumps: the Windows
# program writes the same bytes. FAULT_SHIM is the tests' LD_PRELOAD
# library (tests/e2e/fault_shim.cpp), which fails or races Wine's own
# system calls. The run has a prefix and a wineserver of its own, in its
# own temporary directory, so that nothing of another run, in this tree or
# another, can meet it; the rest of the environment (WINEDEBUG, a UTF-8
# locale) comes from CTest.
set -u
exe=$(realpath "$1")
spawn=$(realpath "$2")
wine=$3
wineserver=$4
linux=$(realpath "$5")
shim=$(realpath "$6")
fixture=$(dirname "$(realpath "$0")")/wine-fixture.sh
work=$(mktemp -d)
export WINEPREFIX="$work/prefix"
trap 'sh "$fixture" stop "$WINEPREFIX" "$wineserver" >/dev/null; rm -rf "$work"' EXIT
cp "$exe" "$work/varuroru.exe" && cp "$spawn" "$work/spawn.exe" || exit 1
sh "$fixture" start "$WINEPREFIX" "$wine" "$wineserver" || exit 1
# No file the program writes grows past 64 MB (ulimit counts in KB); the
# largest a case expects is below 1 MB.
ulimit -f 65536

. "$(dirname "$0")/wine_runs.sh"
# An empty directory for the case, the current one: a new one each time,
# never a name that an earlier case's directory had, which Wine may still
# know.
directories=0
fresh() {
    case=$1
    directories=$((directories + 1))
    mkdir "$work/case-$directories" && cd "$work/case-$directories" || exit 1
}
# Runs the program itself with ARGUMENTS, its output and messages into
# out.txt in the case's directory.
directly_once() {
    timeout 120 "$wine" "$work/varuroru.exe" "$@" </dev/null >out.txt 2>&1
    status=$?
}
directly() {
    directly_once "$@"
    if [ "$status" = 1 ] && [ ! -s out.txt ]; then again "the program" directly_once "$@"; fi
}
# FILE holds exactly the bytes of the printf format given.
holds() {
    local file=$1
    shift
    # shellcheck disable=SC2059
    printf "$@" > "$work/expected"
    same "$file" "$work/expected"
}
# The current directory holds exactly the names given.
only() {
    [ "$(LC_ALL=C ls -A)" = "$(if [ $# -gt 0 ]; then printf '%s\n' "$@" | LC_ALL=C sort; fi)" ]
}
# FILE holds the same bytes as EXPECTED; where not, both are shown, so
# that a failure says what differs.
same() {
    cmp -s "$1" "$2" && return 0
    echo "  $1 ($(wc -c < "$1") bytes): $(od -An -tx1 "$1" | head -n 4 | tr -s ' \n' ' ')"
    echo "  $2 ($(wc -c < "$2") bytes): $(od -An -tx1 "$2" | head -n 4 | tr -s ' \n' ' ')"
    return 1
}

exists=$'ERROR: output file already exists.\n'
cannotOpen=$'ERROR: Failed to open input file.\n'
selfError=$'ERROR: Input file is output file.\n'
writeError=$'ERROR: Failed to write output.\n'
notUtf16=$'ERROR: An argument is not valid UTF-16.\n'
notWritten=$'ERROR: output file could not be written.\n'
notCreated=$'ERROR: output file could not be created.\n'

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

# NUL is a character device like a console, but takes bytes.
for line in '437 in.txt' '-r 437 in.txt' '-l'; do
    fresh "output to NUL: $line"
    printf 'caf\303\251 \202\n' > in.txt
    through_cmd "..\\varuroru.exe $line > NUL"
    expect 0 "$case"
done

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
    check "$case: the Linux program's bytes" same out.txt expected
done

fresh "input named in Czech with blanks, quoted"
printf "$text" > 'žluťoučký kůň úpěl.txt'
spawned file:out.txt file:err.txt '..\varuroru.exe 852 "žluťoučký kůň úpěl.txt"'
expect 0 "$case"
"$linux" 852 'žluťoučký kůň úpěl.txt' > expected
check "$case: the Linux program's bytes" same out.txt expected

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
    check "$case: the Linux program's dump under that very name" same "$name" "$work/expected.bin"
    check "$case: nothing else" only "$name" out.txt
    rm -f "$work/expected.bin"
done

fresh "dump named beyond the Basic Multilingual Plane"
spawned file:out.txt file:err.txt '..\varuroru.exe -d 437 {U+D83D}{U+DE00}.bin'
expect 0 "$case"
check "$case: the file 😀.bin" test "$(wc -c < '😀.bin')" = 256

# --- Device names and directories as the dump target ----------------------

for name in NUL nul CON COM1 com9 COM0 LPT1 LPT0 AUX PRN nul.txt Com1.log com0.log 'NUL:' 'nul .txt' 'CONOUT$' \
        'conin$' 'adir\nul' 'adir/CON.bin' 'COM¹' '\\.\NUL' '\\.\pipe\x'; do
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
check "$case: relative" same sub/rel.bin "$work/expected.bin"
check "$case: full" same sub/full.bin "$work/expected.bin"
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
printed=$(timeout 120 bash -c 'trap "" XFSZ; ulimit -f 0; exec "$@"' limited "$wine" "$work/varuroru.exe" -d 852 out.bin \
          2>&1 </dev/null)
status=$?
expect 1 "$case"
check "$case: message" test "$printed" = "${notWritten%$'\n'}"
check "$case: nothing left" only

# A name with a part longer than any file system holds can't be made: it
# is refused before anything is written, as the Linux program refuses it.
long=$(printf 'N%.0s' $(seq 5000))
for name in "$long" "$long.bin" "adir\\$long" "$long\\map.bin"; do
    fresh "dump named with a part of ${#name} characters"
    mkdir adir
    directly -d 437 "$name"
    expect 1 "$case"
    check "$case: message" holds out.txt '%s' "$notCreated"
    check "$case: nothing made" only adir out.txt
    check "$case: nothing made in adir" test -z "$(ls -A adir)"
done

# The dump's new file never takes the place of another's: the first name
# tried for it, in every process's numbering Wine hands out, is taken.
fresh "others' files at the names the dump's new file tries first"
for id in $(seq 0 4 16380); do
    printf 'foreign\n' > "$(printf '~varuroru-%x-0.tmp' "$id")"
done
through_cmd '..\varuroru.exe -d 852 map.bin > out.txt'
expect 0 "$case"
"$linux" -d 852 "$work/expected.bin" > /dev/null
check "$case: the dump" same map.bin "$work/expected.bin"
check "$case: no message" test ! -s out.txt
check "$case: every other file there, untouched" \
    test "$(find . -name '~varuroru-*-0.tmp' -size 8c -exec grep -lx foreign {} + | wc -l)" = 4096
check "$case: nothing else" test "$(ls -A | wc -l)" = 4098
rm -f "$work/expected.bin"

# Wine's own system calls fail or race through the fault library: the
# flush of the dump's new file (fsync), and a racer that takes the name
# between the flush and the move.
fresh "a dump whose flush fails leaves nothing"
LD_PRELOAD=$shim VARURORU_FAULTS=fsync-eio directly -d 852 map.bin
expect 1 "$case"
check "$case: message" holds out.txt '%s' "$notWritten"
check "$case: nothing left" only out.txt

fresh "a name taken between the flush and the move is kept"
LD_PRELOAD=$shim VARURORU_FAULTS=race-on-fsync VARURORU_FAULT_PATH=$PWD/map.bin directly -d 852 map.bin
expect 1 "$case"
check "$case: message" holds out.txt '%s' "$exists"
check "$case: the racer's file kept" holds map.bin 'raced\n'
check "$case: nothing else" only map.bin out.txt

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
    check "$case: the dump" same out.bin "$work/expected.bin"
    check "$case: no message" test ! -s err.txt
    rm -f "$work/expected.bin"
done

fresh "a pipe whose reader has gone ends a long conversion at once"
head -c 300000 /dev/zero | tr '\0' 'a' > in.txt
spawned broken file:err.txt '..\varuroru.exe 437 in.txt'
expect 4 "$case"
check "$case: message once" holds err.txt '%s' "$writeError"

# A named pipe's writer that has handed everything over and gone ends the
# input, as the end of a file does.
fresh "input from a named pipe whose writer has gone"
spawned file:out.txt file:err.txt '..\varuroru.exe 437 \\.\pipe\varuroru-input' '\\.\pipe\varuroru-input' \
    'text caf{U+00E9}{U+000A}'
expect 0 "$case"
check "$case: converted" holds out.txt 'text caf\202\n'
check "$case: no message" test ! -s err.txt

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
# Runs COMMAND on a terminal, which Wine makes the program's console; what
# the terminal shows goes to screen.txt. A run that ends with 1 and shows
# nothing is Wine failing to start it, as above.
on_console_once() {
    timeout 60 script -qec "$1" /dev/null </dev/null > screen.txt 2>&1
    status=$?
}
on_console() {
    on_console_once "$1"
    if [ "$status" = 1 ] && [ -z "$(console_text screen.txt)" ]; then again "the program" on_console_once "$1"; fi
}
fresh "reverse output on the console shows the characters"
printf 'P\375\241\347ern\330 \\u20AC\n' > in.852
on_console "'$wine' '$work/varuroru.exe' -r 852 in.852"
expect 0 "$case"
console_text screen.txt > shown.txt
check "$case: Příšerně €" holds shown.txt 'P\305\231\303\255\305\241ern\304\233 \342\202\254\n'

# 80 bytes a line: the program's 64 KB buffer ends between the two bytes
# of an é, which the console must still show whole.
fresh "a character cut by the output buffer shows whole on the console"
line=a$(printf '\202%.0s' $(seq 39))
for _ in $(seq 1000); do printf '%s\n' "$line"; done > in.437
on_console "'$wine' '$work/varuroru.exe' -r 437 in.437"
expect 0 "$case"
console_text screen.txt > shown.txt
"$linux" -r 437 in.437 > expected.txt
check "$case: every é whole" same shown.txt expected.txt

# A sequence that the console writer's 4,096-byte piece cuts (U+0800, the
# first of three bytes whose lead is E0) shows whole: 4,094 bytes before
# it, in lines short enough for the terminal not to wrap them.
fresh "a sequence across the console writer's piece shows whole"
{ for _ in $(seq 102); do printf 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n'; done; printf 'aaaaaaaaaaaaaa\\u0800\n'; } > in.437
check "$case: 4,094 bytes before the escape" test "$(grep -bo '\\u0800' in.437 | cut -d: -f1)" = 4094
on_console "'$wine' '$work/varuroru.exe' -r 437 in.437"
expect 0 "$case"
console_text screen.txt > shown.txt
# (The Linux program would trace the escape: the expected text is the
# input with the escape made the character, all else ASCII.)
LC_ALL=C sed 's/\\u0800/\xe0\xa0\x80/' in.437 > expected.txt
check "$case: U+0800 whole" same shown.txt expected.txt

# A forward conversion to a console shows the text as it will look in the
# code page: each byte as its character there, not as UTF-8.
for row in '852:P\305\231\303\255\305\241ern\304\233 \342\202\254\n:P\305\231\303\255\305\241ern\304\233 \\u20AC\n' \
        '866:\320\237\321\200\320\270\320\262\320\265\321\202 \342\224\200\342\226\210\n:' \
        '437:caf\303\251 \316\261\303\237\316\223 \302\275\n:' '1252:\342\202\254 \305\275\n:'; do
    encid=${row%%:*} rest=${row#*:}
    text=${rest%%:*} shown=${rest#*:}
    [ -n "$shown" ] || shown=$text
    fresh "forward output to $encid on the console shows its characters"
    printf "$text" > in.txt
    on_console "'$wine' '$work/varuroru.exe' $encid in.txt"
    expect 0 "$case"
    console_text screen.txt > shown.txt
    check "$case: the characters" holds shown.txt "$shown"
    # The same conversion redirected: the code page's bytes, unchanged.
    through_cmd "..\\varuroru.exe $encid in.txt > out.txt"
    expect 0 "$case (redirected)"
    "$linux" "$encid" in.txt > expected.bin
    check "$case: redirected, the Linux program's bytes" same out.txt expected.bin
done

finish "windows cases"
