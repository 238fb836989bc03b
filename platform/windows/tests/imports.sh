#!/bin/sh
# The Windows program as it ships: a 64-bit console program that imports
# from KERNEL32 and the C runtime (msvcrt) alone, no DLL of the compiler's,
# and loads at a random address with its data not executable.
#
#   imports.sh OBJDUMP EXE
set -u
objdump=$1 exe=$2
failed=0
fail()
{
    echo "FAIL: $*"
    failed=1
}
headers=$("$objdump" -p "$exe") || { echo "FAIL: $objdump can't read $exe"; exit 1; }
echo "$(basename "$exe"): $(wc -c < "$exe") bytes"
printf '%s\n' "$headers" | grep -q 'file format pei-x86-64' || fail "not an x86-64 PE file"
# Subsystem 3: a console program, which cmd waits for.
printf '%s\n' "$headers" | grep -Eq '^Subsystem[[:space:]]+0*3[[:space:]]' || fail "not a console program"
# Address space layout randomisation, with 64-bit addresses, and data
# execution prevention.
for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
    printf '%s\n' "$headers" | grep -Eq "^[[:space:]]+$flag\$" || fail "not built $flag"
done
dlls=$(printf '%s\n' "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')
echo "imports: $dlls"
[ "$dlls" = "kernel32.dll msvcrt.dll " ] || fail "imports $dlls, expected kernel32.dll msvcrt.dll"
[ "$failed" -eq 0 ] && echo "the program imports KERNEL32 and msvcrt alone"
exit "$failed"
