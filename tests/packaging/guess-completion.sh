#!/bin/bash
# Drives the bash completion of varuroru-guess as bash would, as
# completion.sh does varuroru's.
#
#   guess-completion.sh FILE
#   guess-completion.sh --bash-completion DATADIR
set -u

case ${1-} in
--bash-completion)
    loader=/usr/share/bash-completion/bash_completion
    [[ -r $loader ]] || { echo "FAIL: $loader is missing (package bash-completion)"; exit 1; }
    export BASH_COMPLETION_USER_DIR=$(mktemp -d)
    export XDG_DATA_DIRS=$2
    . "$loader"
    __load_completion varuroru-guess ||
        { echo "FAIL: bash-completion finds no completion for varuroru-guess under $2"; exit 1; }
    ;;
?*)
    . "$1"
    ;;
*)
    echo "usage: guess-completion.sh FILE | --bash-completion DATADIR" >&2
    exit 2
    ;;
esac

registration=$(complete -p varuroru-guess 2>/dev/null)
function=$(sed -n 's/.* -F \([^ ]*\) .*/\1/p' <<<"$registration")
if [[ -z $function ]] || ! declare -F "$function" >/dev/null; then
    echo "FAIL: no completion function registered for varuroru-guess: '$registration'"
    exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch" ${BASH_COMPLETION_USER_DIR:+"$BASH_COMPLETION_USER_DIR"}' EXIT
cd "$scratch" || exit 1
touch -- letter.txt 'notes one.txt' -odd.txt
mkdir sub

. "$(dirname "$0")/../tally.sh"
# check EXPECTED WORD...: as in completion.sh.
check()
{
    local expected=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    "$function" varuroru-guess "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got want
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | LC_ALL=C sort | paste -sd'|')
    want=$(tr '|' '\n' <<<"$expected" | sed '/^$/d' | LC_ALL=C sort | paste -sd'|')
    if [[ $got != "$want" ]]; then
        fail "$(printf '[%s]<TAB>\n  expected: %s\n  got:      %s' "$*" "$want" "$got")"
    else pass; fi
}

files='-odd.txt|letter.txt|notes one.txt|sub'
# First word: a file, or an option once a hyphen is typed.
check "$files" varuroru-guess ''
check 'notes one.txt' varuroru-guess n
check '-a|--' varuroru-guess -
# Every later word is a file, one that begins with a hyphen too.
check "$files" varuroru-guess -a ''
check '-odd.txt' varuroru-guess -a -
check 'letter.txt' varuroru-guess notes\ one.txt l

finish "guess completion"
