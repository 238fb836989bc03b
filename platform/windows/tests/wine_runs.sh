# How the Windows tests run a program under Wine, sourced by cases.sh and
# guess_cases.sh after they set wine and work, the temporary directory
# that holds spawn.exe and the program under test. Each run sets status to
# its exit code and leaves what Wine itself said in $work/wine.out; the
# tally is tests/tally.sh's.
. "$(dirname "${BASH_SOURCE[0]}")/../../../tests/tally.sh"

# Wine fails to start a process now and then, about once in some
# thousands of starts on a machine under load, whatever the process: cmd
# then says "Application could not be started", spawn.exe that
# CreateProcessW failed, and a start from Unix ends with 1 and nothing
# said. The program never ran, so nothing of it is there to see: the
# command runs again, once, and the log says so. A fault of the program's
# own shows again.
again() {  # again WHAT COMMAND...: says so, and runs the command
    echo "note: Wine could not start $1 for \"$case\"; running it again"
    shift
    "$@"
}
# Runs a command line through cmd in the case's directory; the program is
# in the directory above. The line holds no quotes: Wine hands them to cmd
# escaped with backslashes, which cmd does not take away. A word with a
# blank goes through spawn.exe.
through_cmd_once() {
    timeout 120 "$wine" cmd /c "$1" </dev/null >"$work/wine.out" 2>&1
    status=$?
}
through_cmd() {
    through_cmd_once "$1"
    if grep -q 'Application could not be started' "$work/wine.out"; then
        again "a process" through_cmd_once "$1"
    elif [ "$status" = 1 ] && [ ! -s "$work/wine.out" ] && redirects_unmade "$1"; then
        # cmd opens a redirection's file before it starts the program: with
        # the file not there, cmd itself never ran.
        again "cmd" through_cmd_once "$1"
    fi
}
redirects_unmade() {  # the line sends its output to out.txt, which is not there
    case $1 in *"> out.txt"*) [ ! -e out.txt ] ;; *) false ;; esac
}
# Runs spawn.exe OUT ERR COMMAND-LINE [PIPE TEXT] in the case's directory.
spawned_once() {
    timeout 120 "$wine" "$work/spawn.exe" "$@" </dev/null >"$work/wine.out" 2>&1
    status=$?
}
spawned() {
    spawned_once "$@"
    if [ "$status" = 125 ] && grep -q 'CreateProcessW failed' "$work/wine.out"; then
        again "the program" spawned_once "$@"
    fi
}
expect() {  # expect STATUS WHAT-FAILED: the run ended with STATUS
    if [ "$status" != "$1" ]; then
        fail "$2: exit code $status, expected $1 ($(head -c 300 "$work/wine.out"))"
    else
        pass
    fi
}
check() {  # check WHAT COMMAND...
    local what=$1
    shift
    if "$@"; then pass; else fail "$what"; fi
}
