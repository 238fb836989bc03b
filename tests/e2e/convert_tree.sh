#!/bin/bash
# The README's recipe for a tree of old files, run as a user runs it: the
# script docs/convert-tree.sh, which must be the README's block word for
# word, over a small tree of each kind of file, twice.
#
#   convert_tree.sh VARURORU_GUESS VARURORU
set -u
guess=$1 varuroru=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
script=$root/docs/convert-tree.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../tally.sh"
cd "$work" || exit 1

# The README shows the script itself: the block that starts with its
# first line.
awk '/^```/ { if (inside) exit; inside = 0 }
     inside { print }
     /^```sh$/ { getline first; if (first == "#!/bin/sh") { inside = 1; print first } }' \
    "$root/README.md" > readme-block.sh
if cmp -s readme-block.sh "$script"; then pass; else
    fail "the README's block is not docs/convert-tree.sh"
    diff readme-block.sh "$script" | sed 's/^/    /'
fi

# The programs as the recipe calls them, by name on the PATH.
mkdir bin
ln -s "$guess" bin/varuroru-guess
ln -s "$varuroru" bin/varuroru

# The tree: Czech in 852 and Russian in 866, one of them under a name with
# a newline, a tab and a blank; UTF-8, ASCII and nothing, which need no
# conversion; a program's bytes (low confidence); ASCII for the first MiB
# with the letters after it (ASCII only as far as read); Russian in
# windows-1251, another encoding; bytes that are no text (unknown); and a
# file whose .utf8 is there already.
mkdir -p tree/old/deeper
printf 'P\xc5\x99\xc3\xadli\xc5\xa1 \xc5\xbelu\xc5\xa5ou\xc4\x8dk\xc3\xbd k\xc5\xaf\xc5\x88 \xc3\xbap\xc4\x9bl \xc4\x8f\xc3\xa1belsk\xc3\xa9 \xc3\xb3dy.\n' > czech.u8
printf '\xd0\xa1\xd1\x8a\xd0\xb5\xd1\x88\xd1\x8c \xd0\xb6\xd0\xb5 \xd0\xb5\xd1\x89\xd1\x91 \xd1\x8d\xd1\x82\xd0\xb8\xd1\x85 \xd0\xbc\xd1\x8f\xd0\xb3\xd0\xba\xd0\xb8\xd1\x85 \xd0\xb1\xd1\x83\xd0\xbb\xd0\xbe\xd0\xba.\n' > russian.u8
"$varuroru" 852 czech.u8 > tree/old/czech.852
"$varuroru" 866 russian.u8 > $'tree/old/deeper/r\tu s\nk.866'
cp czech.u8 tree/notes.txt
printf 'Dear Sir,\r\nthe parcel came today.\r\n' > tree/ascii.txt
: > tree/empty.txt
printf '\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x3e\x00\x01\x00' > tree/program.bin
{ head -c 1048576 /dev/zero | tr '\0' 'a'; cat tree/old/czech.852; } > tree/late.852
iconv -f utf-8 -t windows-1251 russian.u8 > tree/old/russian.1251
LC_ALL=C awk 'BEGIN { x = 1; for (i = 0; i < 2048; i++) { x = (x * 75 + 74) % 65537; printf "%c", 128 + x % 128 } }' > tree/noise.bin
cp tree/old/czech.852 tree/kept.852
printf 'mine\n' > tree/kept.852.utf8
find tree -type f | sort > files.before
cp tree/kept.852.utf8 kept.before

run() {  # run OUT: the recipe over tree, its listing sorted into OUT
    PATH="$work/bin:$PATH" sh "$script" tree > listing 2> errors
    status=$?
    sort listing > "$1"
}

run first.out
printf '%s\n' \
    'converted: "tree/old/deeper/r\tu s\nk.866" (866)' \
    'converted: tree/old/czech.852 (852)' \
    'left alone: tree/kept.852 (its .utf8 exists)' \
    'left alone: tree/late.852 (437, 100.0%, ascii-so-far)' \
    'left alone: tree/noise.bin (unknown)' \
    'left alone: tree/old/russian.1251 (windows-1251: iconv -f windows-1251)' \
    'left alone: tree/program.bin (437, 100.0%, low-confidence,binary)' | sort > first.want
if [ "$status" -eq 0 ] && cmp -s first.out first.want && [ ! -s errors ]; then pass; else
    fail "first run: status $status"
    diff first.out first.want | sed 's/^/    /'
    sed 's/^/    errors: /' errors
fi
# Each converted file is its text in UTF-8 again; nothing else is new.
if cmp -s tree/old/czech.852.utf8 czech.u8 && cmp -s $'tree/old/deeper/r\tu s\nk.866.utf8' russian.u8; then pass
else fail "the converted files are not the texts in UTF-8"; fi
{ cat files.before; printf '%s\n' tree/old/czech.852.utf8 $'tree/old/deeper/r\tu s\nk.866.utf8'; } | sort > files.want
find tree -type f | sort > files.after
if cmp -s files.after files.want; then pass; else
    fail "files made other than the two .utf8"
    diff files.after files.want | sed 's/^/    /'
fi

# Again: nothing is overwritten, every file with a .utf8 is listed as such.
for file in tree/old/czech.852.utf8 $'tree/old/deeper/r\tu s\nk.866.utf8'; do printf 'mine\n' > "$file"; done
run second.out
printf '%s\n' \
    'left alone: "tree/old/deeper/r\tu s\nk.866" (its .utf8 exists)' \
    'left alone: tree/old/czech.852 (its .utf8 exists)' \
    'left alone: tree/kept.852 (its .utf8 exists)' \
    'left alone: tree/late.852 (437, 100.0%, ascii-so-far)' \
    'left alone: tree/noise.bin (unknown)' \
    'left alone: tree/old/russian.1251 (windows-1251: iconv -f windows-1251)' \
    'left alone: tree/program.bin (437, 100.0%, low-confidence,binary)' | sort > second.want
if [ "$status" -eq 0 ] && cmp -s second.out second.want; then pass; else
    fail "second run: status $status"
    diff second.out second.want | sed 's/^/    /'
fi
kept=0
for file in tree/kept.852.utf8 tree/old/czech.852.utf8 $'tree/old/deeper/r\tu s\nk.866.utf8'; do
    cmp -s "$file" kept.before || kept=1
done
if [ "$kept" -eq 0 ]; then pass; else fail "a .utf8 that was there was overwritten"; fi

finish "convert tree"
