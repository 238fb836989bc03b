#!/usr/bin/env bash
# A dump into the root directory, /map.bin, in a chroot made of the
# program and the libraries it loads: written whole, through an unnamed
# file and, with the fault shim's no-tmpfile, under a temporary name in /.
# Needs the privilege to chroot, which only root has; elsewhere the test
# reports itself skipped (exit 77) and says why. Without a chroot,
# dump_faults.sh sees the program ask for its file in /.
#
#   root_directory.sh PROGRAM SHIM
set -u
program=$(realpath "$1")
shim=$(realpath "$2")
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

# The program, the shim and every library either loads, at their paths.
libraries=$(for file in "$program" "$shim"; do ldd "$file" | awk '$2 == "=>" && $3 ~ /^\// { print $3 } $1 ~ /^\// { print $1 }'; done | sort -u)
for file in "$program" "$shim" $libraries; do
    mkdir -p "$root$(dirname "$file")" && cp "$file" "$root$file" || exit 1
done
if ! chroot "$root" "$program" -l > /dev/null 2>&1; then
    echo "SKIPPED: a chroot is not allowed here"
    exit 77
fi
"$program" -d 852 "$root/expected.bin" || exit 1

. "$(dirname "$0")/../tally.sh"
for faults in "" no-tmpfile; do
    rm -f "$root/map.bin"
    out=$(VARURORU_FAULTS=$faults LD_PRELOAD=$shim chroot "$root" "$program" -d 852 /map.bin); status=$?
    if [ $status -ne 0 ] || [ -n "$out" ] || ! cmp -s "$root/map.bin" "$root/expected.bin"; then
        fail "a dump into /${faults:+ ($faults)}: exit status $status, output: $out"
    elif [ -n "$(ls -A "$root" | grep '^\.varuroru-')" ]; then
        fail "a dump into /${faults:+ ($faults)} left: $(ls -A "$root" | grep '^\.varuroru-')"
    else pass; fi
done
finish "root directory"
