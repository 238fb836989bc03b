#!/bin/sh
# The one policy of the foreign builds (cmake/build_policy.cmake), one row
# a case: VARURORU_BUILD_THING, whether the tests are built, what is
# missing, then whether the configuration succeeds, whether the thing is
# built, and a text the configuration's output must hold.
#
#   policy.sh CMAKE
set -u
cmake=$1
project=$(cd "$(dirname "$0")/project" && pwd)
. "$(dirname "$0")/../tally.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

row() {  # row OPTION TESTS MISSING_TOOLCHAIN MISSING_LAUNCHER STATUS BUILT TEXT
    rm -rf "$work/b"
    timeout 60 "$cmake" -S "$project" -B "$work/b" -DVARURORU_BUILD_THING="$1" -DVARURORU_BUILD_TESTS="$2" \
        -DMISSING_TOOLCHAIN="$3" -DMISSING_LAUNCHER="$4" > "$work/out" 2>&1
    status=$?
    what="VARURORU_BUILD_THING=$1, tests $2, missing '$3' '$4'"
    if [ "$5" = ok ] && [ $status -ne 0 ]; then fail "$what: configuration failed: $(cat "$work/out")"
    elif [ "$5" = fails ] && [ $status -eq 0 ]; then fail "$what: configuration succeeded"
    elif [ -n "$6" ] && ! grep -q "built: $6\$" "$work/out"; then fail "$what: not built: $6"
    elif ! grep -q "$7" "$work/out"; then fail "$what: no '$7' in: $(cat "$work/out")"
    else pass; fi
}

row AUTO ON  ""       ""     ok    ON  "built: ON"
row AUTO ON  compiler ""     ok    OFF "Left out, their toolchains not found: the thing (no compiler)"
row auto ON  compiler ""     ok    OFF "the thing (no compiler)"
row AUTO ON  ""       wine   ok    ON  "built: ON"
row ON   ON  ""       ""     ok    ON  "built: ON"
row ON   ON  compiler ""     fails ""  "the thing needs compiler: run tools/install-deps, or configure with"
row ON   ON  ""       wine   fails ""  "the thing needs wine"
row ON   OFF ""       wine   ok    ON  "built: ON"
row OFF  ON  ""       ""     ok    OFF "built: OFF"
row OFF  ON  compiler wine   ok    OFF "built: OFF"
row no   ON  ""       ""     ok    OFF "built: OFF"
row ""   ON  ""       ""     ok    OFF "built: OFF"
row Yes  ON  ""       ""     ok    ON  "built: ON"
row bogus ON ""       ""     fails ""  "VARURORU_BUILD_THING is 'bogus': it takes AUTO, ON or OFF."
row ONN  ON  ""       ""     fails ""  "VARURORU_BUILD_THING is 'ONN': it takes AUTO, ON or OFF."
finish "build policy"
