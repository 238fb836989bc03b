#!/usr/bin/env bash
# A dump is whole or absent, in each of the ways the Linux program has of
# making one (platform/linux/new_files.h), each forced by the faults of
# fault_shim.cpp that stand for a filesystem or kernel: a dump that can't
# be written or made durable, one killed on the way, its data made durable
# before its name appears, and other processes that take its name or put
# their files where it would remove its own.
#
#   dump_faults.sh PROGRAM SHIM [PRELOAD]
. "$(dirname "$0")/fault_runs.sh"

case="the dump to compare with"
timeout 60 "$program" -d 852 "$work/map852.bin" || fail "$case: exit status $?"
calls=$work/calls.txt

# Each way, and the faults that leave the program no other.
ways=(
    ""                                           # unnamed (O_TMPFILE), linked through /proc or by descriptor
    no-empty-path-link                           # the same, for a process that may not link by descriptor
    no-tmpfile                                   # under a temporary name, linked into place
    tmpfile-eisdir                               # the same, on a kernel without O_TMPFILE
    no-tmpfile,no-hardlinks                      # under a temporary name, moved into place
    no-tmpfile,no-hardlinks,no-rename-noreplace  # under a temporary name, copied into place
)

# Whether each file left in the case's directory holds "raced": the files
# the shim put in the program's way, which the program must not touch.
onlyRaced() {
    local file
    for file in $(ls -A); do [ "$(cat "$file")" = raced ] || return 1; done
}
# What the case's directory holds, on one line.
left() {
    echo "$(ls -A)"
}
# The case passes when the run succeeded in silence and made the dump
# whole, with nothing else left.
expectWhole() {
    if [ $status -ne 0 ] || [ -n "$out" ] || ! holds map.bin "$work/map852.bin"; then
        fail "$case: exit status $status, output: $out"
    elif [ "$(left)" != map.bin ]; then fail "$case: left: $(left)"
    else pass; fi
}
# The descriptor the dump was written through: the first new file the
# call log shows opened.
dumpDescriptor() {
    sed -n -E 's/^open(-unnamed)? .* -> ([0-9]+)$/\2/p' "$calls" | head -n 1
}

for way in "${ways[@]}"; do
    with=${way:+ ($way)}
    plus=${way:+$way,}
    # Only the ways with a temporary name create a file by its path.
    byPath=0
    case $way in *tmpfile*) byPath=1 ;; esac

    for faults in "$way" "${plus}eintr"; do
        case="a dump${faults:+ ($faults)}: whole, and nothing else left"
        fresh
        captured faulty "$faults" -d 852 map.bin
        expectWhole
    done

    case="a dump$with: its data made durable before the name appears"
    fresh
    rm -f "$calls"
    VARURORU_CALL_LOG=$calls faulty "$way" -d 852 map.bin > /dev/null; status=$?
    synced=$(grep -n -x "fsync $(dumpDescriptor)" "$calls" | head -n 1 | cut -d: -f1)
    named=$(grep -n -E '^(link|rename) ' "$calls" | head -n 1 | cut -d: -f1)
    if [ $status -ne 0 ] || [ -z "$named" ]; then fail "$case: exit status $status; calls: $(tr '\n' ';' < "$calls")"
    elif [ -z "$synced" ] || [ "$synced" -gt "$named" ]; then fail "$case: no fsync before the name: $(tr '\n' ';' < "$calls")"
    else pass; fi

    case="a dump$with that can't be made durable: nothing is left"
    fresh
    captured faulty "${plus}fsync-eio" -d 852 map.bin
    if [ $status -ne 1 ] || [ "$out" != "$notWritten" ]; then fail "$case: exit status $status, output: $out"
    elif [ -n "$(left)" ]; then fail "$case: left: $(left)"
    else pass; fi

    # With SIGXFSZ ignored the limit makes the write fail (EFBIG).
    case="a dump$with that can't be written: nothing is left"
    fresh
    captured eval 'trap "" XFSZ; ulimit -f 0; faulty "$way" -d 852 map.bin'
    if [ $status -ne 1 ] || [ "$out" != "$notWritten" ]; then fail "$case: exit status $status, output: $out"
    elif [ -n "$(left)" ]; then fail "$case: left: $(left)"
    else pass; fi

    case="a dump$with whose close fails: nothing is left"
    fresh
    captured faulty "${plus}close-file-eio" -d 852 map.bin
    if [ $status -ne 1 ] || [ "$out" != "$notWritten" ]; then fail "$case: exit status $status, output: $out"
    elif [ -n "$(left)" ]; then fail "$case: left: $(left)"
    else pass; fi

    # Each signal that ends a program by default, sent as the dump is
    # written; SIGXFSZ comes of the file size limit.
    case="a dump$with killed on the way by SIGXFSZ: nothing is left"
    fresh
    captured eval 'ulimit -f 0; faulty "$way" -d 852 map.bin'
    if [ $status -ne $((128 + 25)) ]; then fail "$case: exit status $status, not killed by SIGXFSZ"
    elif [ -n "$(left)" ]; then fail "$case: left: $(left)"
    else pass; fi
    for signal in INT TERM HUP QUIT; do
        case="a dump$with killed on the way by SIG$signal: nothing is left"
        fresh
        number=$(kill -l "$signal")
        captured eval 'ulimit -c 0; VARURORU_FAULT_SIGNAL=$number faulty "${plus}signal-on-file-write" -d 852 map.bin'
        if [ $status -ne $((128 + number)) ]; then fail "$case: exit status $status, not killed by SIG$signal"
        elif [ -n "$(left)" ]; then fail "$case: left: $(left)"
        else pass; fi
    done

    # A signal blocked before the program started stays blocked, and
    # ends nothing: the dump is made.
    case="a dump$with with SIGINT blocked from the start and sent on the way: whole"
    fresh
    VARURORU_FAULT_SIGNAL=2 captured faulty "${plus}blocked-sigint,signal-on-file-write" -d 852 map.bin
    expectWhole

    # What the parent blocked stays blocked while the dump holds its own
    # signals back: SIGUSR1, which would end the program, ends nothing.
    case="a dump$with with SIGUSR1 blocked from the start and sent on the way: whole"
    fresh
    VARURORU_FAULT_SIGNAL=$(kill -l USR1) captured faulty "${plus}blocked-sigusr1,signal-on-file-write" -d 852 map.bin
    expectWhole

    # An ignored signal stays ignored: held back, it comes all the same,
    # and it must not be taken for a stop.
    case="a dump$with with SIGHUP ignored and sent on the way: whole"
    fresh
    captured eval 'trap "" HUP; within=0 VARURORU_FAULT_SIGNAL=$(kill -l HUP) faulty "${plus}signal-on-file-write" -d 852 map.bin'
    expectWhole

    # SIGKILL can't be held back: at most the temporary file is left.
    case="a dump$with killed on the way by SIGKILL: nothing at the name"
    fresh
    VARURORU_FAULT_SIGNAL=9 captured faulty "${plus}signal-on-file-write" -d 852 map.bin
    if [ $status -ne $((128 + 9)) ]; then fail "$case: exit status $status, not killed by SIGKILL"
    elif [ -n "$(ls -A | grep -v -x -E '\.varuroru-[0-9a-f]{8}\.tmp')" ]; then fail "$case: left: $(left)"
    else pass; fi

    case="a dump$with whose name is taken just before it is given: refused, the other file kept"
    fresh
    captured faulty "${plus}race-name" -d 852 map.bin
    if [ $status -ne 1 ] || [ "$out" != "$exists" ]; then fail "$case: exit status $status, output: $out"
    elif [ "$(left)" != map.bin ] || ! onlyRaced; then fail "$case: left: $(left), map.bin holding: $(cat map.bin)"
    else pass; fi

    case="a dump$with whose new file's path is taken just before it is made: the other file kept"
    fresh
    captured faulty "${plus}race-create" -d 852 map.bin
    if [ $status -ne 0 ] || [ -n "$out" ] || ! holds map.bin "$work/map852.bin"; then
        fail "$case: exit status $status, output: $out"
    elif ! (rm map.bin && [ "$(ls -A | wc -l)" -eq $byPath ] && onlyRaced); then fail "$case: left: $(left)"
    else pass; fi

    # Another file moved onto the path between the failure and the
    # clean-up is not the program's, and stays.
    case="a dump$with whose close fails, another file moved onto its name: that file kept"
    fresh
    captured faulty "${plus}close-file-eio,race-replace" -d 852 map.bin
    if [ $status -ne 1 ] || [ "$out" != "$notWritten" ]; then fail "$case: exit status $status, output: $out"
    elif [ "$(left)" != map.bin ] || ! onlyRaced; then fail "$case: left: $(left)"
    else pass; fi

    # The unnamed file has no path for the other file to be moved onto,
    # and nothing is left.
    case="a dump$with that can't be made durable, another file moved onto its file: that file kept"
    fresh
    captured faulty "${plus}fsync-eio,race-replace" -d 852 map.bin
    if [ $status -ne 1 ] || [ "$out" != "$notWritten" ]; then fail "$case: exit status $status, output: $out"
    elif [ -e map.bin ] || [ "$(ls -A | wc -l)" -ne $byPath ] || ! onlyRaced; then fail "$case: left: $(left)"
    else pass; fi
done

# The copy that stands at the name when neither a link nor a move can
# give the file one is made durable before the run ends: the call log
# shows an fsync of the descriptor the name was opened as.
case="a dump copied into place: the copy made durable"
fresh
rm -f "$calls"
VARURORU_CALL_LOG=$calls faulty "${ways[-1]}" -d 852 map.bin > /dev/null; status=$?
copy=$(sed -n -E 's/^open map\.bin -> ([0-9]+)$/\1/p' "$calls")
if [ $status -ne 0 ] || [ -z "$copy" ]; then fail "$case: exit status $status; calls: $(tr '\n' ';' < "$calls")"
elif ! sed -n "/^open map\.bin -> $copy\$/,\$p" "$calls" | grep -q -x "fsync $copy"; then
    fail "$case: no fsync of the copy: $(tr '\n' ';' < "$calls")"
else pass; fi

# A name in the root directory: the unnamed file is asked of "/". The
# directory refuses it here, which keeps the real root untouched; the
# test that writes such a dump needs a chroot (root_directory.sh).
case="a dump into the root directory: its file is made in /"
fresh
rm -f "$calls"
VARURORU_CALL_LOG=$calls captured faulty tmpfile-eacces -d 852 /varuroru-test-map.bin
if [ $status -ne 1 ] || [ "$out" != "$notCreated" ]; then fail "$case: exit status $status, output: $out"
elif ! grep -q -x 'open-unnamed / -> -1' "$calls"; then fail "$case: calls: $(tr '\n' ';' < "$calls")"
else pass; fi

finish dump_faults
