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
# Fill the disk to the last byte.
head -c 1M /dev/zero > "$disk/filler" 2>/dev/null
if [ "$(df --output=avail -B1 "$disk" | tail -n 1)" -ne 0 ]; then
    echo "FAIL the disk is not full: $(df --output=avail -B1 "$disk" | tail -n 1) bytes free"
    exit 1
fi

passed=0
failed=0
result() {  # result CASE FAULT: the case passed if FAULT is empty
    if [ -n "$2" ]; then
        echo "FAIL $1: $2"
        failed=$((failed + 1))
    else
        passed=$((passed + 1))
    fi
}

out=$(timeout 60 "$program" -d 852 "$disk/map.bin"); status=$?
fault=
if [ "$out" != "ERROR: output file could not be written." ] || [ $status -ne 1 ]; then
    fault="status $status, output: $out"
elif [ -e "$disk/map.bin" ]; then
    fault="a file of $(stat -c %s "$disk/map.bin") bytes left"
fi
result "dump onto a full disk" "$fault"

printf 'converted text\n' > "$scratch/in.txt"
timeout 60 "$program" 437 "$scratch/in.txt" > "$disk/converted.txt" 2> "$scratch/err.txt"; status=$?
fault=
if [ $status -ne 4 ] || [ "$(cat "$scratch/err.txt")" != "ERROR: Failed to write output." ]; then
    fault="status $status, error output: $(cat "$scratch/err.txt")"
fi
result "conversion onto a full disk" "$fault"

echo "full disk: $passed cases passed, $failed failed"
[ $failed -eq 0 ] && [ $passed -gt 0 ]
