#!/bin/sh
# Converts the old text files under a folder to UTF-8, each by its guess,
# into NAME.utf8 beside it, four at a time:
#   sh convert-tree.sh FOLDER
# A file is converted when varuroru-guess names a code page with no
# warning. UTF-8 and plain ASCII files need nothing. Every other file is
# left alone and listed: unknown, another encoding (iconv reads those),
# a low confidence, ASCII only as far as read. No file is overwritten: a
# NAME.utf8 that exists already is listed and kept.
find "$1" -type f ! -name '*.utf8' -print0 | xargs -0 -r -n 1 -P 4 sh -c '
    set -C  # > never overwrites
    IFS=$(printf "\t")
    read -r name word kind confidence warnings <<EOF
$(varuroru-guess -t "$1")
EOF
    case $kind/$warnings in
    /) exit 0 ;;  # not readable: varuroru-guess said why
    ascii/- | empty/- | utf-8/-) ;;
    codepage/-)
        if [ -e "$1.utf8" ]; then
            printf "left alone: %s (its .utf8 exists)\n" "$name"
        elif varuroru -r "$word" "$1" > "$1.utf8"; then
            printf "converted: %s (%s)\n" "$name" "$word"
        else
            printf "left alone: %s (varuroru failed; its .utf8 is incomplete)\n" "$name"
        fi ;;
    unknown/*) printf "left alone: %s (unknown)\n" "$name" ;;
    other/*) printf "left alone: %s (%s: iconv -f %s)\n" "$name" "$word" "$word" ;;
    *) printf "left alone: %s (%s, %s%%, %s)\n" "$name" "$word" "$confidence" "$warnings" ;;
    esac
' convert-tree
