#!/bin/sh
# The dump of each of the twelve code pages, made by the DOS program under
# DOSBox and by the Linux program, must be the same 256 bytes.
#
#   dumps-match.sh LINUX-PROGRAM VARURORU.COM DOSBOX-LAUNCHER
set -u
if [ $# -ne 3 ]; then
    echo "usage: dumps-match.sh LINUX-PROGRAM VARURORU.COM DOSBOX-LAUNCHER" >&2
    exit 2
fi
linux=$1
com=$2
launcher=$3
encids="437 775 808 850 852 857 858 866 1250 1252 kam maz"

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
mkdir "$work/linux" "$work/dos"
cp "$com" "$work/dos/VARURORU.COM" || exit 1

# DOS names: D437.BIN ... DMAZ.BIN, upper case as DOS writes them. A dump
# prints nothing, so any output or a non-zero exit code is noted.
batch=$work/dos/DUMPS.BAT
printf '@echo off\r\n' >"$batch"
for encid in $encids; do
    name=D$(echo "$encid" | tr a-z A-Z)
    printf 'VARURORU.COM -d %s %s.BIN > %s.OUT\r\n' "$encid" "$name" "$name" >>"$batch"
    printf 'if errorlevel 1 echo %s >> FAILED.TXT\r\n' "$encid" >>"$batch"
done
"$launcher" "$work/dos" DUMPS.BAT || exit 1

failed=0
passed=0
for encid in $encids; do
    name=D$(echo "$encid" | tr a-z A-Z)
    (cd "$work/linux" && "$linux" -d "$encid" "$name.BIN" >"$name.OUT") || {
        echo "FAIL $encid: the Linux program's dump failed"
        failed=$((failed + 1))
        continue
    }
    if ! cmp "$work/linux/$name.BIN" "$work/dos/$name.BIN"; then
        echo "FAIL $encid: the dumps differ"
        od -An -tx1 "$work/linux/$name.BIN" | head -n 4 | sed 's/^/  linux /'
        od -An -tx1 "$work/dos/$name.BIN" 2>/dev/null | head -n 4 | sed 's/^/  dos   /'
        failed=$((failed + 1))
    elif [ "$(wc -c <"$work/dos/$name.BIN")" -ne 256 ]; then
        echo "FAIL $encid: the dumps are not 256 bytes long"
        failed=$((failed + 1))
    elif [ -s "$work/dos/$name.OUT" ] || [ -s "$work/linux/$name.OUT" ]; then
        echo "FAIL $encid: a dump printed something"
        failed=$((failed + 1))
    else
        passed=$((passed + 1))
    fi
done
if [ -s "$work/dos/FAILED.TXT" ]; then
    echo "FAIL the DOS program's exit code was not 0 for: $(tr -d '\r' <"$work/dos/FAILED.TXT" | tr '\n' ' ')"
    failed=$((failed + 1))
fi
echo "$passed code pages alike, $failed failures"
[ "$failed" -eq 0 ] && [ "$passed" -eq 12 ]
