#!/bin/sh
# The Windows program as it ships: a 64-bit console program that imports
# from KERNEL32 and the C runtime (msvcrt) alone, no DLL of the compiler's,
# and loads at a random address with its data not executable.
#
#   imports.sh OBJDUMP EXE
set -u
objdump=$1 exe=$2
. "$(dirname "$0")/../../../tests/tally.sh"
headers=$("$objdump" -p "$exe") || { echo "FAIL: $objdump can't read $exe"; exit 1; }
echo "$(basename "$exe"): $(wc -c < "$exe") bytes"
if printf '%s\n' "$headers" | grep -q 'file format pei-x86-64'; then pass; else fail "not an x86-64 PE file"; fi
# Subsystem 3: a console program, which cmd waits for.
if printf '%s\n' "$headers" | grep -Eq '^Subsystem[[:space:]]+0*3[[:space:]]'; then pass; else fail "not a console program"; fi
# Address space layout randomisation, with 64-bit addresses, and data
# execution prevention.
for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
    if printf '%s\n' "$headers" | grep -Eq "^[[:space:]]+$flag\$"; then pass; else fail "not built $flag"; fi
done
dlls=$(printf '%s\n' "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')
echo "imports: $dlls"
if [ "$dlls" = "kernel32.dll msvcrt.dll " ]; then pass; else fail "imports $dlls, expected kernel32.dll msvcrt.dll"; fi
finish "imports of $(basename "$exe")"
