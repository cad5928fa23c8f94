#!/usr/bin/env bash
# The documentation check passes on paths, placeholders, globs, paired files, commands and links
# that exist, and fails, naming file and line, on each kind that does not.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/good/docs" "$tmp/good/src/ui/book" "$tmp/good/scripts"
touch "$tmp/good/src/ui/book/book_page.h" "$tmp/good/src/ui/book/book_page.cpp" "$tmp/good/docs/other.md"
printf '#!/bin/sh\n' > "$tmp/good/scripts/run"
chmod +x "$tmp/good/scripts/run"
cp -r "$tmp/good" "$tmp/bad"
printf 'Run `scripts/run --offline`; see `src/ui/book/book_page.h/.cpp`, `src/ui/<area>/`,\n`src/ui/**/*_page.*` and [other](docs/other.md).\n' > "$tmp/good/README.md"
printf 'Back to [the README](../README.md), `src/ui/book/`.\n' > "$tmp/good/docs/guide.md"
cp "$tmp/good/README.md" "$tmp/bad/README.md"
printf 'Line one.\n`src/ui/book/book_page.h/.hpp` and `src/ui/gone/<name>.h`\n' >> "$tmp/bad/README.md"
printf '`scripts/startup-order` writes it\n[gone](missing.md) and `src/ui/**/*_presenter.*`\n' > "$tmp/bad/docs/guide.md"
printf '#!/bin/sh\n' > "$tmp/bad/scripts/plain"
printf 'Then `scripts/plain`.\n' > "$tmp/bad/docs/more.md"
fail=0
python3 "$root/scripts/check-doc-paths" "$tmp/good" 2> "$tmp/err" || { echo "FAIL: good tree refused"; cat "$tmp/err"; fail=1; }
if python3 "$root/scripts/check-doc-paths" "$tmp/bad" 2> "$tmp/err"; then
  echo "FAIL: bad tree passed"; fail=1
fi
for expected in "README.md:4: no src/ui/book/book_page.hpp" "README.md:4: no src/ui/gone/" \
    "docs/guide.md:1: no scripts/startup-order" "docs/guide.md:2: the link missing.md leads nowhere" \
    "docs/guide.md:2: no src/ui/**/*_presenter.*" "docs/more.md:1: no scripts/plain (not executable)"; do
  grep -qF "$expected" "$tmp/err" || { echo "FAIL: not said: $expected"; cat "$tmp/err"; fail=1; }
done
exit $fail
