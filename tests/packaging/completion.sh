#!/bin/bash
# Drives the bash completion of varuroru as bash would: sets COMP_WORDS and
# COMP_CWORD, calls the function that `complete -p varuroru` names, and
# compares COMPREPLY with the expected words.
#
#   completion.sh FILE
#       sources the completion file itself;
#   completion.sh --bash-completion DATADIR
#       lets bash-completion's own loader find it under
#       DATADIR/bash-completion/completions, as it does for an installed
#       program.
set -u

case ${1-} in
--bash-completion)
    datadir=$2
    loader=/usr/share/bash-completion/bash_completion
    if [[ ! -r $loader ]]; then
        echo "FAIL: $loader is missing (package bash-completion)"
        exit 1
    fi
    # The loader looks in the user's directory first: keep it out of the way.
    export BASH_COMPLETION_USER_DIR=$(mktemp -d)
    export XDG_DATA_DIRS=$datadir
    . "$loader"
    if ! __load_completion varuroru; then
        echo "FAIL: bash-completion finds no completion for varuroru under $datadir"
        exit 1
    fi
    ;;
?*)
    . "$1"
    ;;
*)
    echo "usage: completion.sh FILE | --bash-completion DATADIR" >&2
    exit 2
    ;;
esac

registration=$(complete -p varuroru 2>/dev/null)
function=$(sed -n 's/.* -F \([^ ]*\) .*/\1/p' <<<"$registration")
if [[ -z $function ]] || ! declare -F "$function" >/dev/null; then
    echo "FAIL: no completion function registered for varuroru: '$registration'"
    exit 1
fi

. "$(dirname "$0")/../tally.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch" ${BASH_COMPLETION_USER_DIR:+"$BASH_COMPLETION_USER_DIR"}' EXIT
cd "$scratch" || exit 1
touch letter.txt 'notes one.txt'
mkdir sub


# check EXPECTED WORD...: the words of the command line, the last being the
# one under the cursor; EXPECTED is the reply, its words separated by |, in
# any order.
check()
{
    local expected=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    "$function" varuroru "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got want
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | LC_ALL=C sort | paste -sd'|')
    want=$(tr '|' '\n' <<<"$expected" | sed '/^$/d' | LC_ALL=C sort | paste -sd'|')
    if [[ $got != "$want" ]]; then
        fail "$(printf '[%s]<TAB>\n  expected: %s\n  got:      %s' "$*" "$want" "$got")"
    else
        pass
    fi
}

encids='437|775|808|850|852|857|858|866|1250|1252|kam|maz'
files='letter.txt|notes one.txt|sub'

# First word: an option or an encid.
check "-r|-d|-l|$encids" varuroru ''
check '808|850|852|857|858|866' varuroru 8
check '1250|1252' varuroru 1
check 'kam' varuroru k
check '-r|-d|-l' varuroru -
check '-d' varuroru -d
check '' varuroru x

# After -r and -d: an encid, never a file.
check "$encids" varuroru -r ''
check '850|852|857|858' varuroru -d 85
check 'maz' varuroru -r m

# Where a file is expected: file names, blanks and directories included.
check "$files" varuroru 850 ''
check 'notes one.txt' varuroru 850 n
check "$files" varuroru -r 866 ''
check 'letter.txt' varuroru -r 866 l
check "$files" varuroru -d 1252 ''
check 'sub' varuroru -d 1252 s

# Nothing follows -l or the file.
check '' varuroru -l ''
check '' varuroru 850 letter.txt ''
check '' varuroru -r 866 letter.txt ''
check '' varuroru -d 1252 out.bin ''

finish "completion"
