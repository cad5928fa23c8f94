#!/usr/bin/env bash
# The namespace check passes on named namespaces (and the word in comments and strings) and fails,
# naming file and line, on an anonymous one.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/clean" "$tmp/bare"
printf 'namespace clean_impl {\nint f() { return 1; }\n} // namespace clean_impl\n// namespace {\nconst char* s = "namespace {";\n' > "$tmp/clean/clean.cpp"
printf '#include <x>\n\nnamespace {\nint g() { return 2; }\n}\n' > "$tmp/bare/bare.cpp"
fail=0
"$root/scripts/check-named-namespaces" "$tmp/clean" 2> "$tmp/err" || { echo "FAIL: clean file refused"; cat "$tmp/err"; fail=1; }
if "$root/scripts/check-named-namespaces" "$tmp/clean" "$tmp/bare" 2> "$tmp/err"; then
  echo "FAIL: anonymous namespace passed"; fail=1
fi
grep -q "bare/bare.cpp:3: anonymous namespace" "$tmp/err" || { echo "FAIL: place not named"; cat "$tmp/err"; fail=1; }
exit $fail
