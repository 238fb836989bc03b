#!/bin/sh
# Builds the Debian package with CPack, checks its metadata, unpacks it into
# a scratch root and runs the program from there.
#
#   deb.sh BUILD_DIR RELEASE
set -u
build=$1 release=$2

. "$(dirname "$0")/checks.sh"

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" > "$scratch/log" 2>&1; then
    cat "$scratch/log"
    echo "FAIL: cpack -G DEB"
    exit 1
fi
arch=$(dpkg --print-architecture)
deb=$scratch/out/varuroru_${release}-1_$arch.deb
if [ ! -f "$deb" ]; then
    ls "$scratch/out"
    echo "FAIL: no package varuroru_${release}-1_$arch.deb"
    exit 1
fi

# The control file.
dpkg-deb -I "$deb" > "$scratch/info" || fail "dpkg-deb -I cannot read the package"
field()
{
    dpkg-deb -f "$deb" "$1"
}
expect_field()
{
    cases=$((cases + 1))
    value=$(field "$1")
    [ "$value" = "$2" ] || fail "$1 is '$value', not '$2'"
}
expect_field Package varuroru
expect_field Version "${release}-1"
expect_field Architecture "$arch"
expect_field Section utils
expect_field Priority optional
cases=$((cases + 1))
field Maintainer | grep -Eq '^[^<>]+ <[^<>@ ]+@[^<> ]+>$' ||
    fail "Maintainer '$(field Maintainer)' is not a name and an address"
cases=$((cases + 1))
field Description | head -n 1 | grep -q 'UTF-8 and DOS and Windows code pages' ||
    fail "the description's first line is '$(field Description | head -n 1)'"
cases=$((cases + 1))
[ "$(field Description | wc -l)" -gt 1 ] || fail "the description has no long part"
# Computed by dpkg-shlibdeps from the program's libraries: at least libc6
# with a version.
cases=$((cases + 1))
field Depends | grep -Eq '(^|, )libc6 \(>= [0-9.]+\)' ||
    fail "Depends is '$(field Depends)', without a versioned libc6"

# The files.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | LC_ALL=C sort > "$scratch/files"
printf '%s\n' ./usr/bin/varuroru \
    ./usr/share/bash-completion/completions/varuroru \
    ./usr/share/doc/varuroru/CHANGELOG.md \
    ./usr/share/doc/varuroru/LICENSE \
    ./usr/share/doc/varuroru/README.md \
    ./usr/share/man/man1/varuroru.1 | LC_ALL=C sort > "$scratch/want"
cases=$((cases + 1))
cmp -s "$scratch/want" "$scratch/files" || {
    fail "the package holds other files"
    diff "$scratch/want" "$scratch/files"
}

# Unpacked into a scratch root, the program runs.
dpkg -x "$deb" "$scratch/root" || fail "dpkg -x"
program=$scratch/root/usr/bin/varuroru
check test -x "$program"
"$program" -l > "$scratch/list"
cases=$((cases + 1))
[ "$(wc -l < "$scratch/list")" -eq 15 ] || fail "varuroru -l printed $(wc -l < "$scratch/list") lines"
cases=$((cases + 1))
grep -qx ' 1252    Windows-1252 codepage' "$scratch/list" || fail "varuroru -l lacks the 1252 row"

# A conversion into code page 852 and back: the euro sign, which 852 lacks,
# goes out as an escape and comes back; the trace lines of the reverse
# conversion are taken out, each one with its line feed.
printf '\305\276lu\305\245ou\304\215k\303\275 k\305\257\305\210 \342\202\254\n' > "$scratch/in.txt"
"$program" 852 "$scratch/in.txt" > "$scratch/out.852"
check test "$?" -eq 0
printf '\247lu\234ou\237k\354 k\205\345 \\u20AC\n' > "$scratch/want.852"
check cmp -s "$scratch/want.852" "$scratch/out.852"
"$program" -r 852 "$scratch/out.852" | perl -0pe 's/DEBUG [^\n]*\n//g' > "$scratch/back.txt"
check cmp -s "$scratch/in.txt" "$scratch/back.txt"

# A dump from the installed program.
"$program" -d 852 "$scratch/852.bin"
check test "$(wc -c < "$scratch/852.bin")" -eq 256

finish "package checks"
