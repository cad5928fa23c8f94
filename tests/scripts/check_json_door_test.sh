#!/usr/bin/env bash
# The JSON door check passes on parses through json_input and on marked built-in text, and fails,
# naming file and line, on a direct parse.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/clean" "$tmp/raw"
printf 'auto a = json_input::parse(text, "x");\nauto b = Json::parse(kDefaults); // built-in text\n// Json::parse(text)\nconst char* s = "Json::parse(";\n' > "$tmp/clean/clean.cpp"
printf '#include <x>\n\nauto c = Json::parse(body, nullptr, false);\n' > "$tmp/raw/raw.cpp"
fail=0
python3 "$root/scripts/check-json-door" "$tmp/clean" 2> "$tmp/err" || { echo "FAIL: clean file refused"; cat "$tmp/err"; fail=1; }
if python3 "$root/scripts/check-json-door" "$tmp/clean" "$tmp/raw" 2> "$tmp/err"; then
  echo "FAIL: direct parse passed"; fail=1
fi
grep -q "raw/raw.cpp:3: JSON parsed outside" "$tmp/err" || { echo "FAIL: place not named"; cat "$tmp/err"; fail=1; }
exit $fail
