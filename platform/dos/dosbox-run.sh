#!/bin/sh
# Runs a batch file under DOSBox, headless and under a time bound, with a
# directory mounted as drive C: and made the current one.
#
#   dosbox-run.sh DIRECTORY BATCH [SECONDS]
#
# Exits 0 only when the batch ran to its end; a missing dosbox, a time-out
# or a DOSBox that quit early is an error, never a skip. DOSBox's own
# messages go to DIRECTORY/DOSBOX.LOG.
set -u

here=$(cd "$(dirname "$0")" && pwd)
if [ $# -lt 2 ]; then
    echo "usage: dosbox-run.sh DIRECTORY BATCH [SECONDS]" >&2
    exit 2
fi
directory=$1
batch=$2
seconds=${3:-300}

if ! command -v dosbox >/dev/null 2>&1; then
    echo "dosbox-run.sh: dosbox is not installed (Debian package dosbox); the DOS program can't be run" >&2
    exit 1
fi
if [ ! -f "$directory/$batch" ]; then
    echo "dosbox-run.sh: no batch file $directory/$batch" >&2
    exit 2
fi

# DOSBox writes its own files under HOME; a scratch one keeps the user's
# out of the run and the run out of theirs.
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT

# DOSBox opens a DOS file as the host's permissions allow, which root
# passes over: a file that may only be read would open for writing too.
# So as root it runs without the capabilities that override them.
without_override=""
if [ "$(id -u)" -eq 0 ]; then
    caps=-dac_override,-dac_read_search
    without_override="setpriv --inh-caps=$caps --bounding-set=$caps"
    if ! $without_override true; then
        echo "dosbox-run.sh: setpriv can't drop root's capability to override file permissions" >&2
        exit 1
    fi
fi

# No file DOSBox writes for the DOS program may grow past 64 MB: a program
# that writes without end dies with DOSBox of SIGXFSZ instead of filling
# the disk.
ulimit -f 131072  # blocks of 512 bytes in sh

# The mark is written only after the batch has returned, which tells a
# finished run from one in which DOSBox stopped on the way.
finished=FINISHED.TXT
rm -f "$directory/$finished"

HOME=$scratch SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout --kill-after=10 "$seconds" \
    $without_override dosbox -conf "$here/dosbox.conf" -noconsole \
        -c "mount c \"$directory\"" -c "c:" -c "call $batch" -c "echo finished > $finished" -c "exit" \
        >"$directory/DOSBOX.LOG" 2>&1
status=$?

if [ $status -eq 124 ] || [ $status -eq 137 ]; then
    echo "dosbox-run.sh: $batch did not finish within $seconds seconds" >&2
    exit 1
fi
if [ ! -f "$directory/$finished" ]; then
    echo "dosbox-run.sh: DOSBox ended (status $status) before $batch had run to its end; its log:" >&2
    tail -n 20 "$directory/DOSBOX.LOG" >&2
    exit 1
fi
exit 0
