#!/bin/sh
# Checks the Debian package that CPack built: its metadata, its files
# against the sources they come from, the files Debian policy asks for
# (copyright, changelog.Debian.gz), and the program, run from the package
# unpacked into a scratch root.
#
#   deb.sh BUILD_DIR RELEASE DATE SOURCE_DIR
set -u
build=$1 release=$2 date=$3 source=$4

. "$(dirname "$0")/../tally.sh"
. "$(dirname "$0")/checks.sh"

arch=$(dpkg --print-architecture)
deb=$build/varuroru_${release}-1_$arch.deb
if [ ! -f "$deb" ]; then
    echo "FAIL: no package $deb"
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
    ./usr/bin/varuroru-guess \
    ./usr/share/bash-completion/completions/varuroru \
    ./usr/share/bash-completion/completions/varuroru-guess \
    ./usr/share/doc/varuroru/README.md \
    ./usr/share/doc/varuroru/changelog.Debian.gz \
    ./usr/share/doc/varuroru/changelog.gz \
    ./usr/share/doc/varuroru/copyright \
    ./usr/share/lintian/overrides/varuroru \
    ./usr/share/man/man1/varuroru-guess.1.gz \
    ./usr/share/man/man1/varuroru.1.gz | LC_ALL=C sort > "$scratch/want"
cases=$((cases + 1))
cmp -s "$scratch/want" "$scratch/files" || {
    fail "the package holds other files"
    diff "$scratch/want" "$scratch/files"
}

dpkg -x "$deb" "$scratch/root" || fail "dpkg -x"
doc=$scratch/root/usr/share/doc/varuroru

# Each file is its source, the compressed ones once uncompressed.
same_gunzipped()
{
    gzip -dc "$2" > "$scratch/gunzipped" && cmp -s "$1" "$scratch/gunzipped"
}
check cmp -s "$source/README.md" "$doc/README.md"
check cmp -s "$source/completions/varuroru.bash" "$scratch/root/usr/share/bash-completion/completions/varuroru"
check same_gunzipped "$source/docs/varuroru.1" "$scratch/root/usr/share/man/man1/varuroru.1.gz"
check cmp -s "$source/completions/varuroru-guess.bash" \
    "$scratch/root/usr/share/bash-completion/completions/varuroru-guess"
check same_gunzipped "$source/docs/varuroru-guess.1" "$scratch/root/usr/share/man/man1/varuroru-guess.1.gz"
check same_gunzipped "$source/CHANGELOG.md" "$doc/changelog.gz"

# The copyright file, machine-readable: the holders of LICENSE's copyright
# line, and in its Expat licence paragraph, unfolded, LICENSE's terms.
copyright=$doc/copyright
check test "$(head -n 1 "$copyright")" = \
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
check grep -qx 'Upstream-Name: varuroru' "$copyright"
holders=$(sed -n 's/^Copyright (c) //p' "$source/LICENSE")
check grep -qx "Copyright: $holders" "$copyright"
cases=$((cases + 1))
[ "$(grep -c '^Files: \*$' "$copyright")" -eq 1 ] &&
    sed -n '/^Files: \*$/,/^$/p' "$copyright" | grep -qx 'License: Expat' ||
    fail "the copyright file has no paragraph of all files under Expat"
sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE" > "$scratch/terms"
awk 'paragraph && /^[^ ]/ { exit }
     paragraph { sub(/^ /, ""); if ($0 == ".") $0 = ""; print }
     /^License: Expat$/ && ++seen == 2 { paragraph = 1 }' "$copyright" > "$scratch/copyright-terms"
cases=$((cases + 1))
[ -s "$scratch/terms" ] && cmp -s "$scratch/terms" "$scratch/copyright-terms" || {
    fail "the copyright file's Expat paragraph is not the terms of LICENSE"
    diff "$scratch/terms" "$scratch/copyright-terms"
}

# The Debian change log: one entry, for this package's version, by its
# maintainer, on the day of the release.
gzip -dc "$doc/changelog.Debian.gz" > "$scratch/changelog.Debian" || fail "gzip -d changelog.Debian.gz"
entry()
{
    dpkg-parsechangelog -l "$scratch/changelog.Debian" "$@"
}
check test "$(entry -S Source)" = varuroru
check test "$(entry -S Version)" = "${release}-1"
check test "$(entry -S Distribution)" = unstable
check test "$(entry -S Maintainer)" = "$(field Maintainer)"
check test "$(date -u -d "$(entry -S Date)" +%F)" = "$date"
check test "$(grep -c "^[a-z]" "$scratch/changelog.Debian")" -eq 1

# The programs: stripped of symbols and of the compilers' .comment.
program=$scratch/root/usr/bin/varuroru
for binary in "$program" "$scratch/root/usr/bin/varuroru-guess"; do
    check test -x "$binary"
    readelf -SW "$binary" > "$scratch/sections" || fail "readelf cannot read $binary"
    for section in .comment .symtab; do
        cases=$((cases + 1))
        grep -qF " $section " "$scratch/sections" && fail "$binary keeps its $section section"
    done
done

# Unpacked into a scratch root, the program runs.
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

# The installed guesser names the page of what varuroru wrote.
check test "$("$scratch/root/usr/bin/varuroru-guess" "$scratch/out.852")" = 852

# A dump from the installed program.
"$program" -d 852 "$scratch/852.bin"
check test "$(wc -c < "$scratch/852.bin")" -eq 256

finish "package checks"
