#!/bin/sh
# Checks that the Linux program is built hardened, as Debian builds its
# packages: a position-independent executable, its relocations read-only
# after start-up and bound then (relro, now), the stack protector linked
# in; and, through the probe built with the same flags, that glibc's
# fortified calls stop an overflow. A build without optimisation is not
# fortified, and its probe must call the plain memcpy. Under the sanitizers
# the probe is not run: their own check meets the overflow first.
#
#   hardening.sh PROGRAM PROBE fortified|unfortified|sanitized
set -u
program=$1 probe=$2 mode=$3

. "$(dirname "$0")/../tally.sh"
. "$(dirname "$0")/../packaging/checks.sh"

command -v readelf >/dev/null || { echo "FAIL: readelf is missing (Debian package binutils)"; exit 1; }

readelf -hW "$program" > "$scratch/header" &&
    readelf -dW "$program" > "$scratch/dynamic" &&
    readelf -lW "$program" > "$scratch/segments" &&
    readelf --dyn-syms -W "$program" > "$scratch/imports" || {
    echo "FAIL: readelf cannot read $program"
    exit 1
}
check grep -Eq '^ *Type: +DYN ' "$scratch/header"
check grep -Eq '\(FLAGS_1\) +Flags:.* PIE' "$scratch/dynamic"
check grep -Eq '^ *GNU_RELRO ' "$scratch/segments"
check grep -Eq '\(FLAGS\) +BIND_NOW|\(FLAGS_1\) +Flags:.* NOW' "$scratch/dynamic"
check grep -q ' UND __stack_chk_fail' "$scratch/imports"

text=abcdefghijklmnopqrstuvwxyz0123456789
case $mode in
fortified)
    # Within the buffer the copy is made.
    cases=$((cases + 1))
    out=$("$probe" 16 "$text") && [ "$out" = abcdefghijklmnop ] ||
        fail "the probe did not copy 16 bytes: '$out'"
    # One byte past it, glibc ends the program before it writes.
    "$probe" 17 "$text" > "$scratch/out" 2> "$scratch/err"
    status=$?
    cases=$((cases + 1))
    grep -q 'buffer overflow detected' "$scratch/err" && [ "$status" -ne 0 ] && [ ! -s "$scratch/out" ] || {
        fail "an overflow of the probe's buffer went unchecked (status $status)"
        cat "$scratch/err"
    }
    ;;
unfortified)
    cases=$((cases + 1))
    readelf --dyn-syms -W "$probe" | grep -q ' UND __memcpy_chk' &&
        fail "the probe calls __memcpy_chk in a build that does not optimise"
    ;;
sanitized)
    ;;
*)
    echo "usage: hardening.sh PROGRAM PROBE fortified|unfortified|sanitized" >&2
    exit 2
    ;;
esac

finish "hardening checks"
