# What the fault tests share, sourced by each of them: the program and the
# LD_PRELOAD library fault_shim.cpp that makes the system calls fail, a
# scratch directory, and the tally of cases (tests/tally.sh). A time-out
# bounds each case that could hang and is no measure of speed.
#
#   SCRIPT PROGRAM SHIM [PRELOAD]
#
# PRELOAD, if given, goes before the shim in LD_PRELOAD: a sanitizer's
# runtime, which must come first in the list.
#
# No file of a test may grow past 16 MB: a program that writes without end
# dies of SIGXFSZ, which fails its case, instead of filling the disk.
set -u
ulimit -f 16384
program=$(realpath "$1")
shim=$(realpath "$2")
preload=${3:+$3:}$shim
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "${BASH_SOURCE[0]}")/../tally.sh"
cd "$work" || exit 1

# Runs the program with the given faults (a comma-separated list, or "");
# standard output and error go where the caller redirects them. A run that
# takes more than 60 seconds is ended, or more than within seconds where
# that is set; within=0 leaves the time to the test's own time-out, for a
# run that must keep a signal ignored: timeout(1) handles SIGHUP, SIGINT,
# SIGQUIT and SIGTERM, and so hands them on to the program at their
# defaults.
#
# Under a sanitizer, LeakSanitizer's check at the end stops the world from
# a thread of its own, whose reads the shim's seccomp trap catches, and the
# run never ends. The runs with that trap go without the leak check; every
# other test keeps it.
faulty() {
    local faults=$1 sanitizer=${ASAN_OPTIONS:-}
    shift
    case ",$faults," in
        *,eintr,* | *,short-writes,* | *,short-reads,* | *,first-write-eio,* | *,zero-writes,* | \
            *,signal-on-file-write,*) sanitizer=$sanitizer:detect_leaks=0 ;;
    esac
    [ -n "${VARURORU_FAULT_LOG:-}" ] && sanitizer=$sanitizer:detect_leaks=0
    local bound=(timeout "${within:-60}")
    [ "${within:-}" = 0 ] && bound=()
    # The shim is preloaded into the program alone: a seccomp filter set up
    # in timeout would outlive its exec without the handler.
    "${bound[@]}" env ASAN_OPTIONS="$sanitizer" VARURORU_FAULTS="$faults" LD_PRELOAD="$preload" "$program" "$@"
}
# Runs a command, giving out its standard output and status its exit
# status. A command substitution holds what it reads in the shell's memory,
# which no file size limit bounds: out keeps the first 64 kB, and a program
# that writes on is ended by SIGPIPE, which fails its case.
captured() {
    out=$("$@" | head -c 65536; exit "${PIPESTATUS[0]}")
    status=$?
}
# Compares a file with what it must hold.
holds() {
    local file=$1 expected=$2
    [ "$(od -An -tx1 "$file")" = "$(od -An -tx1 "$expected")" ]
}
fresh() {  # an empty directory for the case
    rm -rf "$work/case" && mkdir "$work/case" && cd "$work/case" || exit 1
}

readError=$'ERROR: Failed to read input file.'
writeError=$'ERROR: Failed to write output.'
selfError=$'ERROR: Input file is output file.'
exists=$'ERROR: output file already exists.'
notCreated=$'ERROR: output file could not be created.'
notWritten=$'ERROR: output file could not be written.'
