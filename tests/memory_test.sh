#!/bin/bash
# The converter's memory does not grow with its input: the peak resident
# set of converting a 50 MB file, both ways, is that of converting a
# 100 kB one, within a margin for the page-granular noise of the count.
#   memory_test.sh path/to/varuroru
# Exit 77 (skipped) without GNU time, which does the measuring.
set -eu
varuroru=$1
margin_kb=256
[ -x /usr/bin/time ] || { echo "no /usr/bin/time"; exit 77; }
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

peak() {  # peak kB of one run, output discarded
    /usr/bin/time -f %M -o "$work/peak" "$varuroru" "$@" >/dev/null
    cat "$work/peak"
}

status=0
for direction in forward reverse; do
    if [ $direction = forward ]; then args=(852); else args=(-r 852); fi
    small=$(peak "${args[@]}" "$work/small")
    large=$(peak "${args[@]}" "$work/large")
    echo "$direction: $small kB for 100 kB of input, $large kB for 50 MB"
    if [ $((large - small)) -gt $margin_kb ]; then
        echo "  FAIL: the peak grew by $((large - small)) kB, more than $margin_kb kB"
        status=1
    fi
done
exit $status
