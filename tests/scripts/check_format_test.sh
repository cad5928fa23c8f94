#!/usr/bin/env bash
# The format check passes on a formatted file and fails on a copy with one stray change.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cp "$root/src/utils/clock.cpp" "$tmp/formatted.cpp"
# One stray change: the first indented line loses its indentation.
awk 'done != 1 && /^    [a-z]/ { sub(/^    /, ""); done = 1 } { print }' "$tmp/formatted.cpp" > "$tmp/stray.cpp"
if cmp -s "$tmp/formatted.cpp" "$tmp/stray.cpp"; then echo "FAIL: no change made"; exit 1; fi
fail=0
"$root/scripts/check-format" "$tmp/formatted.cpp" || { echo "FAIL: a formatted file was refused"; fail=1; }
"$root/scripts/check-format" "$tmp/stray.cpp" 2> "$tmp/err"
got=$?
if [ "$got" != 1 ]; then echo "FAIL: a stray change gave $got, want 1"; fail=1; fi
grep -q 'stray.cpp' "$tmp/err" || { echo "FAIL: the file is not named"; cat "$tmp/err"; fail=1; }
exit $fail
