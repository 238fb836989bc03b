# bash completion for varuroru                             -*- shell-script -*-
#
# The command lines are
#   varuroru [-r] encid file
#   varuroru -d encid outfile
#   varuroru -l
# so the first word is an option or an encid, an encid follows -r and -d,
# and a file name follows the encid. Nothing follows -l or the file.

_varuroru()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local encids='437 775 808 850 852 857 858 866 1250 1252 kam maz'
    local expect

    case $COMP_CWORD in
    1)
        expect=first
        ;;
    2)
        case ${COMP_WORDS[1]} in
        -r | -d) expect=encid ;;
        -l) expect=none ;;
        *) expect=file ;;   # the first word was the encid
        esac
        ;;
    3)
        case ${COMP_WORDS[1]} in
        -r | -d) expect=file ;;
        *) expect=none ;;
        esac
        ;;
    *)
        expect=none
        ;;
    esac

    COMPREPLY=()
    case $expect in
    first)
        COMPREPLY=($(compgen -W "-r -d -l $encids" -- "$cur"))
        ;;
    encid)
        COMPREPLY=($(compgen -W "$encids" -- "$cur"))
        ;;
    file)
        # File names may hold blanks: split the list at line ends only.
        compopt -o filenames 2>/dev/null
        local IFS=$'\n'
        COMPREPLY=($(compgen -f -- "$cur"))
        ;;
    esac
}

complete -F _varuroru varuroru

# ex: filetype=sh
