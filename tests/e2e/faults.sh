#!/usr/bin/env bash
# Faults a careful tool refuses or mends, met by the Linux program: its
# input as its own output, standard descriptors closed at start, FIFOs,
# outputs that fail for good or that move nothing, signals that cut system
# calls, reads and writes in pieces, a close that reports a late write
# error and file size limits. The dump's faults are dump_faults.sh's.
#
#   faults.sh PROGRAM SHIM [PRELOAD]
. "$(dirname "$0")/fault_runs.sh"

# Inputs larger than the program's 64 kB buffers, so that every fault
# meets a stream in the middle of a conversion: Czech text for the forward
# conversion, its code page 852 bytes for the reverse one.
for i in $(seq 4000); do printf 'P\xc5\x99\xc3\xad\xc5\xa1ern\xc4\x9b \xc5\xbelu\xc5\xa5ou\xc4\x8dk\xc3\xbd k\xc5\xaf\xc5\x88 %d\n' "$i"; done > "$work/czech.txt"
timeout 60 "$program" 852 "$work/czech.txt" > "$work/czech.852"
timeout 60 "$program" -d 852 "$work/map852.bin"
: > "$work/empty.txt"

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
    if [ $status -ne 2 ]; then fail "$case: exit status $status, expected 2"
    elif [ "$(cat err.txt)" != "$selfError" ]; then fail "$case: standard error: $(cat err.txt)"
    elif ! holds f.txt before.txt; then fail "$case: the file was changed"
    else pass; fi
done

case="input is output, emptied by the shell first: converted as empty"
fresh
cp "$work/czech.txt" f.txt
timeout 60 "$program" 852 f.txt > f.txt 2> err.txt; status=$?
if [ $status -ne 0 ] || [ -s err.txt ] || [ -s f.txt ]; then fail "$case: exit status $status, $(stat -c %s f.txt) bytes"
else pass; fi

case="another file of the same bytes is no self-reading"
fresh
cp "$work/czech.txt" f.txt && cp f.txt g.txt
timeout 60 "$program" 852 f.txt >> g.txt 2> err.txt; status=$?
cat "$work/czech.txt" "$work/czech.852" > expected
if [ $status -ne 0 ] || [ -s err.txt ] || ! holds g.txt expected; then fail "$case: exit status $status"
else pass; fi

# --- FIFOs -----------------------------------------------------------------

case="dump onto a FIFO: refused at once, without opening it"
fresh
mkfifo p
captured timeout 10 "$program" -d 852 p
if [ $status -ne 1 ] || [ "$out" != "$exists" ]; then fail "$case: exit status $status, output: $out"
else pass; fi

case="dump onto a FIFO with a writer waiting: the writer's data stays"
fresh
mkfifo p
(printf 'the writer data' > p) &
writer=$!
captured timeout 10 "$program" -d 852 p
got=$(timeout 10 cat p)
wait $writer
if [ $status -ne 1 ] || [ "$out" != "$exists" ]; then fail "$case: exit status $status, output: $out"
elif [ "$got" != "the writer data" ]; then fail "$case: the FIFO then gave: $got"
else pass; fi

case="a FIFO as input whose writer comes late: the writer's text is converted"
fresh
mkfifo p
"$program" 437 p > out.txt 2> err.txt &
reader=$!
# The writer opens the FIFO once the program waits in its open of it
# (system call 257, openat), or has ended, which fails the case.
for _ in $(seq 2000); do
    kill -0 $reader 2> /dev/null || break
    [ "$(readlink /proc/$reader/exe)" = "$program" ] && grep -q '^257 ' /proc/$reader/syscall 2> /dev/null && break
    sleep 0.01
done
timeout 10 sh -c 'printf "late text\n" > p'
# Killed if it has not ended 10 seconds after the writer.
timeout 10 tail --pid=$reader -s 0.01 -f /dev/null || kill -KILL $reader 2> /dev/null
wait $reader; status=$?
if [ $status -ne 0 ] || [ -s err.txt ] || [ "$(cat out.txt)" != "late text" ]; then
    fail "$case: exit status $status, output: $(cat out.txt)"
else pass; fi

# --- Standard descriptors closed at start ------------------------------------

# Standard output closed: nothing can be written, which fails every run
# that has output, an empty conversion too.
for args in "852 $work/czech.txt" "852 $work/empty.txt" "-r 852 $work/empty.txt" "-l" "999 $work/czech.txt"; do
    case="standard output closed: varuroru $args fails to write"
    fresh
    timeout 60 "$program" $args >&- 2> err.txt; status=$?
    if [ $status -ne 4 ] || [ "$(cat err.txt)" != "$writeError" ]; then fail "$case: exit status $status: $(cat err.txt)"
    else pass; fi
done

case="standard output closed: a dump, which writes none, is made"
fresh
timeout 60 "$program" -d 852 map.bin >&- 2> err.txt; status=$?
if [ $status -ne 0 ] || [ -s err.txt ] || ! holds map.bin "$work/map852.bin"; then fail "$case: exit status $status"
else pass; fi

# All three closed: no file of the run takes one of their numbers, as the
# call log tells by the descriptor each open gave.
for args in "852 $work/czech.txt" "-d 852 map.bin"; do
    case="standard descriptors closed: no file of varuroru $args becomes one"
    fresh
    rm -f "$work/calls.txt"
    VARURORU_CALL_LOG=$work/calls.txt faulty "" $args <&- >&- 2>&-; status=$?
    opened=$(grep -E "^open(-unnamed)? ($work/czech.txt|\.) -> " "$work/calls.txt" | sed 's/.* -> //')
    if [ -z "$opened" ] || [ "$opened" -lt 3 ]; then fail "$case: opened as descriptor ${opened:-(none)}"
    elif [ "$args" = "-d 852 map.bin" ] && { [ $status -ne 0 ] || ! holds map.bin "$work/map852.bin"; }; then
        fail "$case: exit status $status"
    elif [ "$args" != "-d 852 map.bin" ] && [ $status -ne 4 ]; then fail "$case: exit status $status"
    else pass; fi
done

# --- The first failed write ends the run -----------------------------------

for args in "852 /dev/zero" "-r 852 /dev/zero"; do
    case="varuroru $args > /dev/full: ends at the first failed write"
    fresh
    timeout 20 "$program" $args > /dev/full 2> err.txt; status=$?
    if [ $status -ne 4 ] || [ "$(cat err.txt)" != "$writeError" ]; then fail "$case: exit status $status: $(cat err.txt)"
    else pass; fi
done

# A filter's convention, cat's: a reader that has gone ends the program
# quietly, by SIGPIPE at its default, whatever the test's parent made of it.
case="a pipe whose reader has gone: ended quietly by SIGPIPE"
fresh
(env --default-signal=PIPE timeout 20 "$program" 852 /dev/zero 2> err.txt | head -c 10 > head.txt
 exit "${PIPESTATUS[0]}"); status=$?
if [ $status -ne $((128 + 13)) ] || [ -s err.txt ] || [ "$(stat -c %s head.txt)" -ne 10 ]; then
    fail "$case: exit status $status: $(cat err.txt)"
else pass; fi

case="a pipe whose reader has gone, SIGPIPE ignored: ends at the first failed write"
fresh
(trap '' PIPE; timeout 20 "$program" 852 /dev/zero 2> err.txt | head -c 10 > head.txt; exit "${PIPESTATUS[0]}"); status=$?
if [ $status -ne 4 ] || [ "$(cat err.txt)" != "$writeError" ] || [ "$(stat -c %s head.txt)" -ne 10 ]; then
    fail "$case: exit status $status: $(cat err.txt)"
else pass; fi

case="a file onto /dev/full: no read after the failed write"
fresh
VARURORU_FAULT_LOG=log.txt faulty "" 852 "$work/czech.txt" > /dev/full 2> err.txt; status=$?
if [ $status -ne 4 ] || [ "$(cat log.txt)" != "reads after a failed write: 0" ]; then
    fail "$case: exit status $status, $(cat log.txt)"
else pass; fi

# After one failed write the output is given up, also where the writes
# after it would go through: what comes after a gap is no use.
case="the first write fails, the later ones would not: nothing more is written"
fresh
faulty first-write-eio 852 "$work/czech.txt" > out.txt 2> err.txt; status=$?
if [ $status -ne 4 ] || [ "$(cat err.txt)" != "$writeError" ]; then fail "$case: exit status $status: $(cat err.txt)"
elif [ -s out.txt ]; then fail "$case: $(stat -c %s out.txt) bytes written after the failed write"
else pass; fi

case="a write that moves nothing: a failed write, not progress"
fresh
within=20 faulty zero-writes 852 "$work/czech.txt" > out.txt 2> err.txt; status=$?
if [ $status -ne 4 ] || [ "$(cat err.txt)" != "$writeError" ]; then fail "$case: exit status $status: $(cat err.txt)"
else pass; fi

# --- Faults the program mends: EINTR, short reads and writes ---------------

for faults in eintr short-writes short-reads eintr,short-writes; do
    for direction in forward reverse; do
        case="$faults, $direction: the run completes"
        fresh
        if [ $direction = forward ]; then
            args=(852 "$work/czech.txt"); expected=$work/czech.852
        else
            args=(-r 852 "$work/czech.852"); expected=$work/czech.txt
        fi
        faulty $faults "${args[@]}" > out.txt 2> err.txt; status=$?
        if [ $status -ne 0 ] || [ -s err.txt ]; then fail "$case: exit status $status: $(cat err.txt)"
        elif ! holds out.txt "$expected"; then fail "$case: the output differs ($(stat -c %s out.txt) bytes)"
        else pass; fi
    done
done

# --- A close of standard output that fails -----------------------------

for args in "852 $work/czech.txt" "-l"; do
    case="close of standard output says EIO: varuroru $args"
    fresh
    faulty close-stdout-eio $args > out.txt 2> err.txt; status=$?
    if [ $status -ne 4 ] || [ "$(cat err.txt)" != "$writeError" ]; then fail "$case: exit status $status: $(cat err.txt)"
    else pass; fi
done

case="close of standard output says EIO, a run that wrote nothing to it"
fresh
faulty close-stdout-eio -d 852 map.bin > out.txt 2> err.txt; status=$?
if [ $status -ne 0 ] || [ -s err.txt ] || [ "$(stat -c %s map.bin)" -ne 256 ]; then fail "$case: exit status $status"
else pass; fi

case="a conversion onto a file past the size limit: exit 4"
fresh
(trap '' XFSZ; ulimit -f 1; timeout 60 "$program" 852 "$work/czech.txt" > out.txt 2> err.txt); status=$?
if [ $status -ne 4 ] || [ "$(cat err.txt)" != "$writeError" ]; then fail "$case: exit status $status: $(cat err.txt)"
else pass; fi

finish faults
