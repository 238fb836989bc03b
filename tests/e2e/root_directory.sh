#!/usr/bin/env bash
# A dump into the root directory, /map.bin, in a chroot made of the
# program and the libraries it loads: written whole, through an unnamed
# file and, with the fault shim's no-tmpfile, under a temporary name in /.
# Needs the privilege to chroot, which only root has; elsewhere the test
# reports itself skipped (exit 77) and says why. Without a chroot,
# dump_faults.sh sees the program ask for its file in /. Each run of the
# program may take 60 seconds and write 1 MB to a file.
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
# Whether a chroot may be made at all, asked of a command that needs
# nothing but the call: the program itself may fail in one for reasons of
# its own, which are failures.
if ! chroot "$root" /nonexistent 2>&1 | grep -q 'No such file or directory'; then
    echo "SKIPPED: a chroot is not allowed here"
    exit 77
fi
ulimit -f 1024
timeout 60 "$program" -d 852 "$root/expected.bin" || exit 1

. "$(dirname "$0")/../tally.sh"
for faults in "" no-tmpfile; do
    case="a dump into /${faults:+ ($faults)}"
    rm -f "$root/map.bin"
    out=$(timeout 60 env VARURORU_FAULTS="$faults" LD_PRELOAD="$shim" chroot "$root" "$program" -d 852 /map.bin 2>&1)
    status=$?
    left=$(ls -A "$root" | grep '^\.varuroru-')
    if [ $status -ne 0 ] || [ -n "$out" ] || ! cmp -s "$root/map.bin" "$root/expected.bin"; then
        fail "$case: exit status $status, output: $out"
    elif [ -n "$left" ]; then
        fail "$case left: $left"
    else pass; fi
done
finish "root directory"
