#!/usr/bin/env bash
# Faults a careful tool refuses or mends, met by the Linux program: its
# input as its own output, FIFOs, outputs that fail for good, signals that
# cut system calls, a close that reports a late write error, file size
# limits and a dump killed on the way. The system calls fail through the
# LD_PRELOAD library fault_shim.cpp; a time-out bounds each case that could
# hang and is no measure of speed.
#
#   faults.sh PROGRAM SHIM [PRELOAD]
#
# PRELOAD, if given, goes before the shim in LD_PRELOAD: a sanitizer's
# runtime, which must come first in the list.
set -u
program=$(realpath "$1")
shim=$(realpath "$2")
preload=${3:+$3:}$shim
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

passed=0
failed=0
fail() {
    echo "FAIL $case: $*"
    failed=$((failed + 1))
}
pass() {
    passed=$((passed + 1))
}
# Runs the program with the given faults (a comma-separated list, or "");
# standard output and error go where the caller redirects them.
#
# Under a sanitizer, LeakSanitizer's check at the end stops the world from
# a thread of its own, whose reads the shim's seccomp trap catches, and the
# run never ends. The runs with that trap go without the leak check; every
# other test keeps it.
faulty() {
    local faults=$1 sanitizer=${ASAN_OPTIONS:-}
    shift
    case ",$faults," in
        *,eintr,* | *,short-writes,*) sanitizer=$sanitizer:detect_leaks=0 ;;
    esac
    [ -n "${VARURORU_FAULT_LOG:-}" ] && sanitizer=$sanitizer:detect_leaks=0
    ASAN_OPTIONS=$sanitizer VARURORU_FAULTS=$faults LD_PRELOAD=$preload "$program" "$@"
}
# Compares a file with what it must hold.
holds() {
    local file=$1 expected=$2
    [ "$(od -An -tx1 "$file")" = "$(od -An -tx1 "$expected")" ]
}
fresh() {  # an empty directory for the case
    rm -rf "$work/case" && mkdir "$work/case" && cd "$work/case" || exit 1
}

readError=$'ERROR: Failed to read input file.'
writeError=$'ERROR: Failed to write output.'
selfError=$'ERROR: Input file is output file.'
exists=$'ERROR: output file already exists.'
notWritten=$'ERROR: output file could not be written.'

# Inputs larger than the program's 64 kB buffers, so that every fault
# meets a stream in the middle of a conversion: Czech text for the forward
# conversion, its code page 852 bytes for the reverse one.
for i in $(seq 4000); do printf 'P\xc5\x99\xc3\xad\xc5\xa1ern\xc4\x9b \xc5\xbelu\xc5\xa5ou\xc4\x8dk\xc3\xbd k\xc5\xaf\xc5\x88 %d\n' "$i"; done > "$work/czech.txt"
"$program" 852 "$work/czech.txt" > "$work/czech.852"

# --- The input file is the output file ---------------------------------

# cat's rule: standard output a regular file that is the input file (the
# same inode, here also under a second name), with bytes to read. A file
# size limit keeps a program that reads its own output from filling the
# disk; it then dies of SIGXFSZ, which fails the case.
for args in "852 f.txt" "-r 852 f.txt" "852 link.txt"; do
    case="input is output: varuroru $args >> f.txt"
    fresh
    cp "$work/czech.txt" f.txt && ln f.txt link.txt && cp f.txt before.txt
    (ulimit -f 4096; timeout 20 "$program" $args >> f.txt 2> err.txt); status=$?
    if [ $status -ne 2 ]; then fail "exit status $status, expected 2"
    elif [ "$(cat err.txt)" != "$selfError" ]; then fail "standard error: $(cat err.txt)"
    elif ! holds f.txt before.txt; then fail "the file was changed"
    else pass; fi
done

case="input is output, emptied by the shell first: converted as empty"
fresh
cp "$work/czech.txt" f.txt
"$program" 852 f.txt > f.txt 2> err.txt; status=$?
if [ $status -ne 0 ] || [ -s err.txt ] || [ -s f.txt ]; then fail "exit status $status, $(stat -c %s f.txt) bytes"
else pass; fi

case="another file of the same bytes is no self-reading"
fresh
cp "$work/czech.txt" f.txt && cp f.txt g.txt
"$program" 852 f.txt >> g.txt 2> err.txt; status=$?
cat "$work/czech.txt" "$work/czech.852" > expected
if [ $status -ne 0 ] || [ -s err.txt ] || ! holds g.txt expected; then fail "exit status $status"
else pass; fi

# --- A FIFO at the dump path -----------------------------------------------

case="dump onto a FIFO: refused at once, without opening it"
fresh
mkfifo p
out=$(timeout 10 "$program" -d 852 p); status=$?
if [ $status -ne 1 ] || [ "$out" != "$exists" ]; then fail "exit status $status, output: $out"
else pass; fi

case="dump onto a FIFO with a writer waiting: the writer's data stays"
fresh
mkfifo p
(printf 'the writer data' > p) &
writer=$!
out=$(timeout 10 "$program" -d 852 p); status=$?
got=$(timeout 10 cat p)
wait $writer
if [ $status -ne 1 ] || [ "$out" != "$exists" ]; then fail "exit status $status, output: $out"
elif [ "$got" != "the writer data" ]; then fail "the FIFO then gave: $got"
else pass; fi

# --- The first failed write ends the run -----------------------------------

for args in "852 /dev/zero" "-r 852 /dev/zero"; do
    case="varuroru $args > /dev/full: ends at the first failed write"
    fresh
    timeout 20 "$program" $args > /dev/full 2> err.txt; status=$?
    if [ $status -ne 4 ] || [ "$(cat err.txt)" != "$writeError" ]; then fail "exit status $status: $(cat err.txt)"
    else pass; fi
done

case="a pipe whose reader has gone, SIGPIPE ignored: ends at the first failed write"
fresh
(trap '' PIPE; timeout 20 "$program" 852 /dev/zero 2> err.txt | head -c 10 > head.txt; exit "${PIPESTATUS[0]}"); status=$?
if [ $status -ne 4 ] || [ "$(cat err.txt)" != "$writeError" ] || [ "$(stat -c %s head.txt)" -ne 10 ]; then
    fail "exit status $status: $(cat err.txt)"
else pass; fi

case="a file onto /dev/full: no read after the failed write"
fresh
VARURORU_FAULT_LOG=log.txt faulty "" 852 "$work/czech.txt" > /dev/full 2> err.txt; status=$?
if [ $status -ne 4 ] || [ "$(cat log.txt)" != "reads after a failed write: 0" ]; then
    fail "exit status $status, $(cat log.txt)"
else pass; fi

# --- Faults the program mends: EINTR and short writes ------------------------

for faults in eintr short-writes eintr,short-writes; do
    for direction in forward reverse; do
        case="$faults, $direction: the run completes"
        fresh
        if [ $direction = forward ]; then
            args=(852 "$work/czech.txt"); expected=$work/czech.852
        else
            args=(-r 852 "$work/czech.852"); expected=$work/czech.txt
        fi
        faulty $faults "${args[@]}" > out.txt 2> err.txt; status=$?
        if [ $status -ne 0 ] || [ -s err.txt ]; then fail "exit status $status: $(cat err.txt)"
        elif ! holds out.txt "$expected"; then fail "the output differs ($(stat -c %s out.txt) bytes)"
        else pass; fi
    done
done

# --- A close of standard output that fails -----------------------------

for args in "852 $work/czech.txt" "-l"; do
    case="close of standard output says EIO: varuroru $args"
    fresh
    faulty close-stdout-eio $args > out.txt 2> err.txt; status=$?
    if [ $status -ne 4 ] || [ "$(cat err.txt)" != "$writeError" ]; then fail "exit status $status: $(cat err.txt)"
    else pass; fi
done

case="close of standard output says EIO, a run that wrote nothing to it"
fresh
faulty close-stdout-eio -d 852 map.bin > out.txt 2> err.txt; status=$?
if [ $status -ne 0 ] || [ -s err.txt ] || [ "$(stat -c %s map.bin)" -ne 256 ]; then fail "exit status $status"
else pass; fi

# --- A dump is whole or absent ---------------------------------------------

"$program" -d 852 "$work/map852.bin" || fail "no dump to compare with"

case="a dump killed on the way (SIGXFSZ) leaves nothing"
fresh
out=$( (ulimit -f 0; "$program" -d 852 map.bin) ); status=$?
if [ $status -ne $((128 + 25)) ]; then fail "exit status $status, not killed by SIGXFSZ"
elif [ -n "$(ls -A)" ]; then fail "left behind: $(ls -A)"
else pass; fi

# With SIGXFSZ ignored the limit makes the write fail (EFBIG). Without
# O_TMPFILE the file stands at its name at once: its removal is tested
# here, where no small disk can be mounted.
for faults in "" no-tmpfile; do
    case="a dump that can't be written${faults:+ ($faults)}: nothing is left"
    fresh
    out=$( (trap '' XFSZ; ulimit -f 0; faulty "$faults" -d 852 map.bin) ); status=$?
    if [ $status -ne 1 ] || [ "$out" != "$notWritten" ]; then fail "exit status $status, output: $out"
    elif [ -n "$(ls -A)" ]; then fail "left behind: $(ls -A)"
    else pass; fi

    case="a dump${faults:+ ($faults)}: whole"
    fresh
    out=$(faulty "$faults" -d 852 map.bin); status=$?
    if [ $status -ne 0 ] || [ -n "$out" ] || ! holds map.bin "$work/map852.bin"; then fail "exit status $status"
    elif [ "$(ls -A)" != map.bin ]; then fail "left behind: $(ls -A)"
    else pass; fi
done

case="a name taken just before the link: refused, the other file kept"
fresh
out=$(faulty race-link -d 852 map.bin); status=$?
if [ $status -ne 1 ] || [ "$out" != "$exists" ]; then fail "exit status $status, output: $out"
elif [ "$(cat map.bin)" != raced ] || [ "$(ls -A)" != map.bin ]; then fail "the path holds: $(ls -A)"
else pass; fi

case="a conversion onto a file past the size limit: exit 4"
fresh
(trap '' XFSZ; ulimit -f 1; "$program" 852 "$work/czech.txt" > out.txt 2> err.txt); status=$?
if [ $status -ne 4 ] || [ "$(cat err.txt)" != "$writeError" ]; then fail "exit status $status: $(cat err.txt)"
else pass; fi

echo "faults: $passed cases passed, $failed failed"
[ $failed -eq 0 ] && [ $passed -gt 0 ]
