#!/bin/sh
# Runs lintian, Debian's package checker, on the Debian package: any error
# or warning fails; the informational tags are shown. The package's own
# overrides (usr/share/lintian/overrides/varuroru) hold, each with its
# reason; an override that no longer matches is itself a warning. Without
# lintian this fails.
#
#   lintian.sh BUILD_DIR RELEASE
set -u
build=$1 release=$2

. "$(dirname "$0")/../tally.sh"
. "$(dirname "$0")/checks.sh"

if ! command -v lintian >/dev/null; then
    echo "FAIL: lintian is missing (Debian package lintian)"
    exit 1
fi
deb=$build/varuroru_${release}-1_$(dpkg --print-architecture).deb
if [ ! -f "$deb" ]; then
    echo "FAIL: no package $deb"
    exit 1
fi

# --allow-root: CI runs as root, which lintian would warn about on every
# run. --fail-on: lintian's own status fails on warnings too, not errors
# alone. Not --show-overrides, which would count the overridden tags
# towards that status.
lintian --allow-root --display-info --fail-on error,warning "$deb" > "$scratch/report" 2>&1
status=$?
cat "$scratch/report"
check test "$status" -eq 0
cases=$((cases + 1))
grep -q '^[EW]: ' "$scratch/report" && fail "lintian reports errors or warnings"
finish "lintian checks"
