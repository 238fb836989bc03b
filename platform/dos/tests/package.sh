#!/bin/sh
# Checks the DOS distribution archive.
#
#   package.sh contents ARCHIVE COM RELEASE
#       the archive's listing, names and text files;
#   package.sh dosbox ARCHIVE LAUNCHER LINUX_PROGRAM
#       unpacks it and runs BIN\VARURORU.COM from it under DOSBox through
#       LAUNCHER (DIRECTORY BATCH). Without DOSBox this fails.
set -u
mode=$1 archive=$2

. "$(dirname "$0")/../../../tests/tally.sh"
. "$(dirname "$0")/../../../tests/packaging/checks.sh"

# FILE holds printable ASCII, tabs and CR LF line ends alone.
plain_ascii()
{
    ! LC_ALL=C grep -q "$(printf '[^\t\r -~]')" "$1"
}

unpack "$archive" "$scratch/c"

case $mode in
contents)
    com=$3 release=$4

    # Exactly the three files, where DOS package managers look for them.
    unzip -Z1 "$archive" | LC_ALL=C sort > "$scratch/names"
    printf '%s\n' APPINFO/VARURORU.LSM BIN/VARURORU.COM DOC/VARURORU/VARURORU.TXT > "$scratch/want"
    cases=$((cases + 1))
    cmp -s "$scratch/want" "$scratch/names" || {
        fail "the archive holds other names"
        diff "$scratch/want" "$scratch/names"
    }
    # unzip -l lists them too, with their sizes.
    cases=$((cases + 1))
    [ "$(unzip -l "$archive" | tail -n 1 | awk '{ print $2 }')" = 3 ] ||
        fail "unzip -l does not count 3 files"
    # Every part of every name is an 8.3 name in upper case.
    while IFS= read -r name; do
        for part in $(printf '%s\n' "$name" | tr / ' '); do
            cases=$((cases + 1))
            printf '%s\n' "$part" | grep -Eqx '[A-Z0-9_-]{1,8}(\.[A-Z0-9_-]{1,3})?' ||
                fail "'$part' of $name is not an 8.3 name"
        done
    done < "$scratch/names"

    # The program is the one the build made, and fits a .COM's segment.
    check cmp -s "$com" "$scratch/c/BIN/VARURORU.COM"
    check test "$(wc -c < "$scratch/c/BIN/VARURORU.COM")" -le 65280

    # The manual: the manual page in plain ASCII with CR LF line ends.
    txt=$scratch/c/DOC/VARURORU/VARURORU.TXT
    check crlf_only "$txt"
    check plain_ascii "$txt"
    check grep -q '^VARURORU(1)' "$txt"
    for text in 'ERROR: Unknown target encoding.' 'ERROR: Failed to open input file.' \
            'Mazovia (a.k.a. CP667, CP790 or CP991)' 'DOS BUILD' '\u20AC'; do
        check grep -qF -- "$text" "$txt"
    done

    # The package description in LSM format.
    lsm=$scratch/c/APPINFO/VARURORU.LSM
    check crlf_only "$lsm"
    check plain_ascii "$lsm"
    tr -d '\r' < "$lsm" > "$scratch/lsm"
    check test "$(head -n 1 "$scratch/lsm")" = Begin4
    check test "$(tail -n 1 "$scratch/lsm")" = End
    for field in Title:varuroru "Version:$release" Platforms:DOS Copying-policy:MIT; do
        cases=$((cases + 1))
        sed -n '2,$p' "$scratch/lsm" | sed '$d' | tr -d ' ' | grep -qx -- "$field" ||
            fail "the LSM file lacks ${field%%:*}: ${field#*:}"
    done
    for key in Entered-date Description Author Maintained-by Primary-site; do
        cases=$((cases + 1))
        grep -Eq "^$key: +[^ ]" "$scratch/lsm" || fail "the LSM file lacks $key"
    done
    finish "DOS archive checks"
    ;;
dosbox)
    launcher=$3 linux=$4
    c=$scratch/c

    # UTF-8 in, with LF line ends: Czech letters that 852 holds, and the
    # euro sign, which it lacks.
    printf '\305\276lu\305\245ou\304\215k\303\275 k\305\257\305\210 \342\202\254\n' > "$c/IN.TXT"
    printf '%s\r\n' \
        '@ECHO OFF' \
        'BIN\VARURORU.COM -l > LIST.TXT' \
        'BIN\VARURORU.COM 852 IN.TXT > OUT.852' \
        'IF NOT ERRORLEVEL 1 ECHO 0 > LEVEL0.TXT' \
        'BIN\VARURORU.COM 999 IN.TXT > UNKNOWN.TXT' \
        'IF ERRORLEVEL 1 IF NOT ERRORLEVEL 2 ECHO 1 > LEVEL1.TXT' > "$c/RUN.BAT"
    if ! sh "$launcher" "$c" RUN.BAT 120; then
        echo "FAIL: BIN\\VARURORU.COM did not run under DOSBox"
        exit 1
    fi

    # The list text, its lines ending in CR LF: the Linux program's text
    # with each LF made CR LF.
    "$linux" -l | sed 's/$/\r/' > "$scratch/list"
    check test -f "$c/LIST.TXT"
    check cmp -s "$scratch/list" "$c/LIST.TXT"
    check crlf_only "$c/LIST.TXT"

    # The conversion from the archive's program: the euro sign as an
    # escape, the LF as CR LF; errorlevel 0.
    printf '\247lu\234ou\237k\354 k\205\345 \\u20AC\r\n' > "$scratch/want.852"
    check cmp -s "$scratch/want.852" "$c/OUT.852"
    check test -f "$c/LEVEL0.TXT"

    # An unknown encid: the message with CR LF, and errorlevel 1.
    printf 'ERROR: Unknown target encoding.\r\n' > "$scratch/unknown"
    check cmp -s "$scratch/unknown" "$c/UNKNOWN.TXT"
    check test -f "$c/LEVEL1.TXT"
    finish "DOS archive checks"
    ;;
*)
    echo "usage: package.sh contents ARCHIVE COM RELEASE | dosbox ARCHIVE LAUNCHER LINUX_PROGRAM" >&2
    exit 2
    ;;
esac
