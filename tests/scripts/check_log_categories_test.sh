#!/usr/bin/env bash
# The log check passes on lines with a category (and the names in comments and strings) and fails,
# naming file and line, on a bare qWarning.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/clean" "$tmp/bare"
printf 'void f() {\n    qCWarning(lcDb) << "x";\n    qCDebug(lcUi, "y");\n}\n// qWarning() << 1;\nconst char* s = "qDebug()";\n' > "$tmp/clean/clean.cpp"
printf '#include <x>\n\nvoid g() {\n    qWarning() << "no category";\n}\n' > "$tmp/bare/bare.cpp"
fail=0
"$root/scripts/check-log-categories" "$tmp/clean" 2> "$tmp/err" || { echo "FAIL: clean file refused"; cat "$tmp/err"; fail=1; }
if "$root/scripts/check-log-categories" "$tmp/clean" "$tmp/bare" 2> "$tmp/err"; then
  echo "FAIL: bare qWarning passed"; fail=1
fi
grep -q "bare/bare.cpp:4: bare qWarning" "$tmp/err" || { echo "FAIL: place not named"; cat "$tmp/err"; fail=1; }
exit $fail
