# bash completion for varuroru-guess                       -*- shell-script -*-
#
# The command lines are
#   varuroru-guess [--] file...
#   varuroru-guess -a file...
#   varuroru-guess -t file...
# so the first word is an option or a file, and every word after it a file.

_varuroru_guess()
{
    local cur=${COMP_WORDS[COMP_CWORD]}

    COMPREPLY=()
    if [[ $COMP_CWORD -eq 1 && $cur == -* ]]; then
        COMPREPLY=($(compgen -W "-a -t --" -- "$cur"))
        return
    fi
    # File names may hold blanks: split the list at line ends only.
    compopt -o filenames 2>/dev/null
    local IFS=$'\n'
    COMPREPLY=($(compgen -f -- "$cur"))
}

complete -F _varuroru_guess varuroru-guess

# ex: filetype=sh
