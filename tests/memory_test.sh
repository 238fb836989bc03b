#!/bin/bash
# The converter's memory does not grow with its input: a 50 MB file
# converts, both ways, within the address space that a 100 kB one needs.
#
# That is the least address space limit (ulimit -v, RLIMIT_AS) under which
# the small run succeeds, found by bisection. It counts the mappings the
# process makes, which are the same from run to run, where the peak
# resident set also counts page-cache and allocator noise of some hundred
# kB. Memory that grows with the input, a buffer or the stack, finds its
# mapping refused under that limit, and the large run fails. The C
# library's heap is told to grow by the page, not by 128 kB at a time,
# so that a slow leak shows as soon as it passes a page. The two
# inputs' names are of one length, so that the argument words on the
# stack are too; the margin of one page only keeps the test from resting
# on the last page of the bisection.
#   memory_test.sh path/to/varuroru
set -eu
varuroru=$1
margin_kb=4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 1 kB of Latin-2 and Russian text with backslashes, escapes and a
# refused escape, doubled up to each size: every path of both conversions.
chunk="Příliš žluťoučký kůň, \\u00E9 \\x съешь же ещё этих мягких булок € \\u20AC"
: >"$work/unit"
while [ "$(stat -c %s "$work/unit")" -lt 1024 ]; do printf '%s\n' "$chunk" >>"$work/unit"; done
grow() {  # grow file kilobytes: doubles the unit up to the size, then cuts it
    cp "$work/unit" "$1"
    while [ "$(stat -c %s "$1")" -lt $(($2 * 1024)) ]; do cat "$1" "$1" >"$1.next"; mv "$1.next" "$1"; done
    truncate -s $(($2 * 1024)) "$1"
}
grow "$work/small" 100
grow "$work/large" 51200

# Each run writes to /dev/null alone, so no file of it may grow at all,
# and it may take a minute of processor time: no timeout(1) around it,
# whose own address space would be measured with the program's.
succeeds() {  # succeeds limit-kB words...: the run ends with exit code 0 under the limit
    local limit=$1
    shift
    (ulimit -v "$limit" -f 0 -t 60 && GLIBC_TUNABLES=glibc.malloc.top_pad=0 "$varuroru" "$@" >/dev/null 2>&1)
}
least() {  # least kB of address space a run needs, to the kB
    local low=0 high=4194304 middle
    succeeds $high "$@" || { echo "the run fails even with $high kB" >&2; return 1; }
    while [ $((high - low)) -gt 1 ]; do
        middle=$(((low + high) / 2))
        if succeeds $middle "$@"; then high=$middle; else low=$middle; fi
    done
    echo $high
}

status=0
for direction in forward reverse; do
    if [ $direction = forward ]; then args=(852); else args=(-r 852); fi
    small=$(least "${args[@]}" "$work/small")
    limit=$((small + margin_kb))
    echo "$direction: 100 kB of input need $small kB of address space"
    if succeeds $limit "${args[@]}" "$work/large"; then
        echo "  50 MB convert within $limit kB"
    else
        echo "  FAIL: 50 MB of input do not convert within $limit kB"
        status=1
    fi
done
exit $status
