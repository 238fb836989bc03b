#!/usr/bin/env bash
# A dump onto a full disk: the incomplete file goes and the run says so.
# Needs a tmpfs of one page, which only root can mount; elsewhere the test
# reports itself skipped (exit 77) and says why. Each run of the program
# may take 60 seconds and write 1 MB to a file.
set -u
program=$(realpath "$1")
ulimit -f 1024
disk=$(mktemp -d)
scratch=$(mktemp -d)
trap 'umount "$disk" 2>/dev/null; rmdir "$disk"; rm -rf "$scratch"' EXIT
if ! mount -t tmpfs -o size=4k tmpfs "$disk" 2>/dev/null; then
    echo "SKIPPED: mounting a small tmpfs is not allowed here"
    exit 77
fi
. "$(dirname "$0")/../tally.sh"
# Fill the disk to the last byte.
head -c 1M /dev/zero > "$disk/filler" 2>/dev/null
if [ "$(df --output=avail -B1 "$disk" | tail -n 1)" -ne 0 ]; then
    echo "FAIL the disk is not full: $(df --output=avail -B1 "$disk" | tail -n 1) bytes free"
    exit 1
fi

out=$(timeout 60 "$program" -d 852 "$disk/map.bin"); status=$?
if [ "$out" != "ERROR: output file could not be written." ] || [ $status -ne 1 ]; then
    fail "dump onto a full disk: status $status, output: $out"
elif [ -e "$disk/map.bin" ]; then
    fail "dump onto a full disk left a file of $(stat -c %s "$disk/map.bin") bytes"
else pass; fi

printf 'converted text\n' > "$scratch/in.txt"
timeout 60 "$program" 437 "$scratch/in.txt" > "$disk/converted.txt" 2> "$scratch/err.txt"; status=$?
if [ $status -ne 4 ] || [ "$(cat "$scratch/err.txt")" != "ERROR: Failed to write output." ]; then
    fail "conversion onto a full disk: status $status, error output: $(cat "$scratch/err.txt")"
else pass; fi

finish "full disk"
