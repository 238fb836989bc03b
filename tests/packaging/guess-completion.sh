#!/bin/bash
# Drives the bash completion of varuroru-guess as bash would, as
# completion.sh does varuroru's.
#
#   guess-completion.sh FILE
#   guess-completion.sh --bash-completion DATADIR
set -u
command=varuroru-guess
. "$(dirname "$0")/completion_driver.sh"
touch -- letter.txt 'notes one.txt' -odd.txt
mkdir sub

files='-odd.txt|letter.txt|notes one.txt|sub'
# First word: a file, or an option once a hyphen is typed.
check "$files" varuroru-guess ''
check 'notes one.txt' varuroru-guess n
check '-a|-t|--' varuroru-guess -
# Every later word is a file, one that begins with a hyphen too.
check "$files" varuroru-guess -a ''
check "$files" varuroru-guess -t ''
check '-odd.txt' varuroru-guess -a -
check 'letter.txt' varuroru-guess notes\ one.txt l

finish "guess completion"
