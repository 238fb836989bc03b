#!/usr/bin/env bash
# A dump onto a full disk: the incomplete file goes and the run says so.
# Needs a tmpfs of one page, which only root can mount; elsewhere the test
# reports itself skipped (exit 77) and says why.
set -u
program=$(realpath "$1")
disk=$(mktemp -d)
trap 'umount "$disk" 2>/dev/null; rmdir "$disk"' EXIT
if ! mount -t tmpfs -o size=4k tmpfs "$disk" 2>/dev/null; then
    echo "SKIPPED: mounting a small tmpfs is not allowed here"
    exit 77
fi
. "$(dirname "$0")/../tally.sh"
# Fill the disk to the last byte.
head -c 1M /dev/zero > "$disk/filler" 2>/dev/null

out=$("$program" -d 852 "$disk/map.bin"); status=$?
if [ "$out" != "ERROR: output file could not be written." ] || [ $status -ne 1 ]; then
    fail "dump onto a full disk: status $status, output: $out"
elif [ -e "$disk/map.bin" ]; then
    fail "dump onto a full disk left a file of $(stat -c %s "$disk/map.bin") bytes"
else pass; fi

input=$(mktemp); printf 'converted text\n' > "$input"
"$program" 437 "$input" > "$disk/converted.txt" 2> "$input.err"; status=$?
if [ $status -ne 4 ] || [ "$(cat "$input.err")" != "ERROR: Failed to write output." ]; then
    fail "conversion onto a full disk: status $status, error output: $(cat "$input.err")"
else pass; fi
rm -f "$input" "$input.err"

finish "full disk"
