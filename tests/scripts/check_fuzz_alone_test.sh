#!/usr/bin/env bash
# The fuzz build's alone-compile check passes on a coroutine file with its includes and fails,
# naming the file, on one that reaches into a type its headers only declare.
# check_fuzz_alone_test.sh <build folder>
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cat > "$tmp/clean_logic.cpp" <<'CPP'
#include "bean/book.h"
#include "core/book_manager.h"

#include <qcoro/qcorotask.h>

QCoro::Task<qint64> fixtureBookId() { co_return BookManager::instance().currentBook().bookid; }
CPP
# core/book_manager.h only declares Book.
sed '/bean\/book.h/d' "$tmp/clean_logic.cpp" > "$tmp/bad_logic.cpp"
"$root/scripts/check-fuzz-alone" "$build" "$root" --files "$tmp/clean_logic.cpp" > /dev/null 2> "$tmp/err"
code=$?
[ $code -eq 77 ] && { cat "$tmp/err"; exit 77; }
fail=0
[ $code -eq 0 ] || { echo "FAIL: a file with its includes refused"; cat "$tmp/err"; fail=1; }
if "$root/scripts/check-fuzz-alone" "$build" "$root" --files "$tmp/bad_logic.cpp" > /dev/null 2> "$tmp/err"; then
  echo "FAIL: a file lacking an include passed"; fail=1
fi
grep -q "bad_logic.cpp: does not compile on its own" "$tmp/err" || { echo "FAIL: file not named"; cat "$tmp/err"; fail=1; }
grep -q "incomplete type" "$tmp/err" || { echo "FAIL: the compiler's error not shown"; cat "$tmp/err"; fail=1; }
exit $fail
