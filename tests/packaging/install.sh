#!/bin/sh
# Installs the build tree into a scratch DESTDIR under two prefixes and
# checks the layout, the files, the installed program, that man finds the
# page and that bash-completion finds the completion.
#
#   install.sh BUILD_DIR SOURCE_DIR
set -u
build=$1 source=$2
here=$(cd "$(dirname "$0")" && pwd)

. "$(dirname "$0")/../tally.sh"
. "$(dirname "$0")/checks.sh"

# The installed files, relative to the prefix, and where each comes from.
expected='bin/varuroru
bin/varuroru-guess
share/bash-completion/completions/varuroru
share/bash-completion/completions/varuroru-guess
share/doc/varuroru/CHANGELOG.md
share/doc/varuroru/LICENSE
share/doc/varuroru/README.md
share/man/man1/varuroru-guess.1
share/man/man1/varuroru.1'

for prefix in /usr /opt/varuroru; do
    destdir=$scratch/root$(printf "%s" "$prefix" | tr / _)
    root=$destdir$prefix
    if ! DESTDIR=$destdir cmake --install "$build" --prefix "$prefix" > "$scratch/log" 2>&1; then
        cat "$scratch/log"
        fail "cmake --install into DESTDIR with prefix $prefix"
        continue
    fi

    # Everything lands under DESTDIR and the prefix, and nothing else does.
    found=$(cd "$destdir" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
    want=$(printf '%s\n' "$expected" | sed "s|^|${prefix#/}/|" | LC_ALL=C sort)
    cases=$((cases + 1))
    if [ "$found" != "$want" ]; then
        fail "prefix $prefix: installed files differ"
        printf 'expected:\n%s\ngot:\n%s\n' "$want" "$found"
        continue
    fi

    check cmp -s "$source/docs/varuroru.1" "$root/share/man/man1/varuroru.1"
    check cmp -s "$source/completions/varuroru.bash" "$root/share/bash-completion/completions/varuroru"
    check cmp -s "$source/README.md" "$root/share/doc/varuroru/README.md"
    check cmp -s "$source/LICENSE" "$root/share/doc/varuroru/LICENSE"
    check cmp -s "$source/CHANGELOG.md" "$root/share/doc/varuroru/CHANGELOG.md"
    check test -x "$root/bin/varuroru"
    check cmp -s "$source/docs/varuroru-guess.1" "$root/share/man/man1/varuroru-guess.1"
    check cmp -s "$source/completions/varuroru-guess.bash" "$root/share/bash-completion/completions/varuroru-guess"
    check test -x "$root/bin/varuroru-guess"

    # The installed program runs: its list, and a conversion there and back.
    cases=$((cases + 1))
    timeout 60 "$root/bin/varuroru" -l | grep -qx '  kam    Kamenicky encoding (a.k.a. CP867 or CP895)' ||
        fail "prefix $prefix: the installed varuroru -l lacks the kam row"
    printf 'na\303\257ve \342\202\254\n' > "$scratch/in.txt"
    timeout 60 "$root/bin/varuroru" 850 "$scratch/in.txt" > "$scratch/out.850"
    printf 'na\213ve \\u20AC\n' > "$scratch/want.850"
    check cmp -s "$scratch/want.850" "$scratch/out.850"
    check test "$("$root/bin/varuroru-guess" "$scratch/in.txt")" = utf-8

    # man finds the page under the prefix.
    cases=$((cases + 1))
    page=$(man -M "$root/share/man" -w varuroru 2>/dev/null)
    [ "$page" = "$root/share/man/man1/varuroru.1" ] ||
        fail "prefix $prefix: man -w found '$page'"

    # bash-completion finds and loads the completion, as it does on first use.
    cases=$((cases + 1))
    bash "$here/completion.sh" --bash-completion "$root/share" > "$scratch/log" 2>&1 || {
        cat "$scratch/log"
        fail "prefix $prefix: completion through bash-completion"
    }
    cases=$((cases + 1))
    bash "$here/guess-completion.sh" --bash-completion "$root/share" > "$scratch/log" 2>&1 || {
        cat "$scratch/log"
        fail "prefix $prefix: varuroru-guess's completion through bash-completion"
    }
done

finish "install checks"
