#!/bin/sh
# Starts and stops the Wine that the Windows program's tests run under: one
# fresh prefix under the build directory, and one wineserver kept running
# from the first test to the last, so that no test waits for a server to
# start or for a prefix to be made.
#
#   wine-fixture.sh start PREFIX WINE WINESERVER
#   wine-fixture.sh stop PREFIX WINESERVER
#
# The environment (WINEPREFIX, WINEDEBUG, WINEDLLOVERRIDES) is the tests'
# own, set by CTest. Without Wine this fails: the tests need it.
set -u
mode=$1 prefix=$2

missing()
{
    echo "wine-fixture.sh: $1 is not installed (Debian packages wine and wine64); the Windows program can't be run" >&2
    exit 1
}

case $mode in
start)
    wine=$3 wineserver=$4
    command -v "$wine" >/dev/null 2>&1 || missing "$wine"
    command -v "$wineserver" >/dev/null 2>&1 || missing "$wineserver"
    # A server left running by an interrupted run goes with its prefix.
    if [ -d "$prefix" ]; then
        WINEPREFIX=$prefix "$wineserver" -k >/dev/null 2>&1
        rm -rf "$prefix"
    fi
    mkdir -p "$prefix" || exit 1
    # The first start makes the prefix, which takes seconds; each run
    # after it takes a fraction of one. The services it starts go on with
    # it in the background: the server is left to end with them, the
    # registry written, so that no test meets a prefix still being made.
    # The server and those services must not hold CTest's output open, or
    # CTest waits for them: all their output goes to files in the prefix.
    if ! WINEPREFIX=$prefix "$wine" wineboot.exe --init >"$prefix/wineboot.log" 2>&1 </dev/null; then
        echo "wine-fixture.sh: wineboot failed:" >&2
        cat "$prefix/wineboot.log" >&2
        exit 1
    fi
    WINEPREFIX=$prefix "$wineserver" -w >/dev/null 2>&1 </dev/null
    WINEPREFIX=$prefix "$wineserver" -p >"$prefix/wineserver.log" 2>&1 </dev/null || {
        echo "wine-fixture.sh: $wineserver -p failed:" >&2
        cat "$prefix/wineserver.log" >&2
        exit 1
    }
    # The prefix is whole once its registry is written.
    WINEPREFIX=$prefix "$wine" cmd.exe /c exit 0 >>"$prefix/wineboot.log" 2>&1 </dev/null || {
        echo "wine-fixture.sh: wine can't run cmd.exe in the new prefix:" >&2
        cat "$prefix/wineboot.log" >&2
        exit 1
    }
    if [ ! -d "$prefix/drive_c/windows/system32" ]; then
        echo "wine-fixture.sh: the prefix $prefix was not made" >&2
        exit 1
    fi
    echo "wine-fixture.sh: wineserver running for $prefix"
    ;;
stop)
    wineserver=$3
    command -v "$wineserver" >/dev/null 2>&1 || missing "$wineserver"
    WINEPREFIX=$prefix "$wineserver" -k >/dev/null 2>&1
    # -k asks; -w waits until the server has gone.
    WINEPREFIX=$prefix "$wineserver" -w >/dev/null 2>&1
    echo "wine-fixture.sh: wineserver for $prefix stopped"
    ;;
*)
    echo "usage: wine-fixture.sh start PREFIX WINE WINESERVER | stop PREFIX WINESERVER" >&2
    exit 2
    ;;
esac
