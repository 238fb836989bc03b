#!/bin/sh
# The Windows program carries its application manifest: resource 1 of type
# RT_MANIFEST (24), read back from the program's resource section, holds
# the manifest of the sources byte for byte, and that says what Windows
# must know: long paths without \\?\, the rights of whoever starts it, and
# the systems it was written for.
#
#   manifest.sh OBJDUMP OBJCOPY EXE MANIFEST
set -u
objdump=$1 objcopy=$2 exe=$3 manifest=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../../../tests/tally.sh"
"$objdump" -p "$exe" > "$work/headers" || { echo "FAIL: $objdump can't read $exe"; exit 1; }
# The resource section's address, from the data directory.
section=$(sed -n 's/^Entry 2 \([0-9a-f]*\) [0-9a-f]* Resource Directory.*/\1/p' "$work/headers")
[ -n "$section" ] && [ "$((0x$section))" -ne 0 ] || { echo "FAIL: $exe has no resource section"; exit 1; }
# The resource tree, as objdump lists it: a type entry, a name entry and a
# language entry, each further in, then the leaf with the data's address
# and size. The leaf of type 0x18, name 1.
leaf=$(awk '
    /^The .rsrc Resource Directory section/ { inside = 1; next }
    !inside { next }
    /^[0-9a-f]+   Entry: ID: / { type = $4 }
    /^[0-9a-f]+     Entry: ID: / { name = $4 }
    /Leaf: Addr: / && type == "0x000018," && name == "0x000001," { sub(",", "", $4); sub(",", "", $6); print $4, $6; exit }
' "$work/headers")
[ -n "$leaf" ] || { echo "FAIL: $exe holds no manifest (resource 1 of type 24)"; exit 1; }
set -- $leaf
address=$1 size=$2
"$objcopy" -O binary -j .rsrc "$exe" "$work/rsrc.bin" || { echo "FAIL: $objcopy can't copy the resource section"; exit 1; }
dd if="$work/rsrc.bin" of="$work/manifest" bs=1 skip=$((address - 0x$section)) count=$((size)) 2>/dev/null
echo "$(basename "$exe"): a manifest of $((size)) bytes"
if cmp -s "$work/manifest" "$manifest"; then pass; else fail "the manifest in $exe is not $manifest"; fi
# What it says, read from the program itself.
if grep -q '<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>' \
    "$work/manifest"; then pass; else fail "not longPathAware"; fi
if grep -q '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>' "$work/manifest"; then pass
else fail "not asInvoker"; fi
for id in 35138b9a-5d96-4fbd-8e2d-a2440225f93a 4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 \
        1f676c76-80e1-4239-95bb-83d0f6d0da78 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a; do
    if grep -q "<supportedOS Id=\"{$id}\"/>" "$work/manifest"; then pass; else fail "no supportedOS $id"; fi
done
# Nothing that would change what it writes or reads: no code page of its
# own for the ANSI calls, which the program makes none of.
if grep -q 'activeCodePage' "$work/manifest"; then fail "an activeCodePage"; else pass; fi
finish "the manifest of $(basename "$exe")"
