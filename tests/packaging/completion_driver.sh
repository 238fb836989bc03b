# Drives a program's bash completion as bash would, for completion.sh and
# guess-completion.sh, which source it with command set to the program's
# name and their own arguments: loads the completion, finds the function
# that `complete -p` names, makes a scratch directory the current one, and
# defines check, which sets COMP_WORDS and COMP_CWORD, calls the function
# and compares COMPREPLY with the expected words.
#
#   SCRIPT FILE
#       sources the completion file itself;
#   SCRIPT --bash-completion DATADIR
#       lets bash-completion's own loader find it under
#       DATADIR/bash-completion/completions, as it does for an installed
#       program.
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
    if ! __load_completion "$command"; then
        echo "FAIL: bash-completion finds no completion for $command under $datadir"
        exit 1
    fi
    ;;
?*)
    . "$1"
    ;;
*)
    echo "usage: $(basename "$0") FILE | --bash-completion DATADIR" >&2
    exit 2
    ;;
esac

registration=$(complete -p "$command" 2>/dev/null)
function=$(sed -n 's/.* -F \([^ ]*\) .*/\1/p' <<<"$registration")
if [[ -z $function ]] || ! declare -F "$function" >/dev/null; then
    echo "FAIL: no completion function registered for $command: '$registration'"
    exit 1
fi

. "$(dirname "${BASH_SOURCE[0]}")/../tally.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch" ${BASH_COMPLETION_USER_DIR:+"$BASH_COMPLETION_USER_DIR"}' EXIT
cd "$scratch" || exit 1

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
    "$function" "$command" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got want
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | LC_ALL=C sort | paste -sd'|')
    want=$(tr '|' '\n' <<<"$expected" | sed '/^$/d' | LC_ALL=C sort | paste -sd'|')
    if [[ $got != "$want" ]]; then
        fail "$(printf '[%s]<TAB>\n  expected: %s\n  got:      %s' "$*" "$want" "$got")"
    else
        pass
    fi
}
