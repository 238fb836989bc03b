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
command=varuroru
. "$(dirname "$0")/completion_driver.sh"
touch letter.txt 'notes one.txt'
mkdir sub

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
