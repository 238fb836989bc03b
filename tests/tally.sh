# The tally of cases that every shell test keeps, sourced by each: a case
# ends in pass or in fail MESSAGE, which names it; finish NAME prints
# "NAME: P of N cases passed" and ends the script, failed when any case
# failed or none ran.
cases=0
failures=0
pass()
{
    cases=$((cases + 1))
}
fail()
{
    cases=$((cases + 1))
    failures=$((failures + 1))
    echo "FAIL $*"
}
finish()
{
    echo "$1: $((cases - failures)) of $cases cases passed"
    [ "$cases" -gt 0 ] && [ "$failures" -eq 0 ]
    exit
}
