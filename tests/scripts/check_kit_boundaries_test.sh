#!/usr/bin/env bash
# The kit boundary check passes on a clean tree and fails, naming file and line, on a screen that
# styles with a colour by hand (what the kit includes: check_layers_test.sh).
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/src/ui/widget/list" "$tmp/src/widgets" "$tmp/src/ui/books" "$tmp/src/ui/base"
printf '#include "ui/base/base.h"\n#include "ui/theme/metrics.h"\n// #include "ui/books/x.h"\n' > "$tmp/src/ui/widget/list/row.cpp"
printf 'void f(QWidget* w) {\n  w->setStyleSheet(QStringLiteral("QScrollArea{padding:0}"));\n}\n' > "$tmp/src/ui/books/page.cpp"
printf 'void g(QWidget* w) { w->setStyleSheet("color:red"); }\n' > "$tmp/src/ui/base/frame.cpp"
fail=0
"$root/scripts/check-kit-boundaries" "$tmp/src" 2> "$tmp/err" || { echo "FAIL: clean tree refused"; cat "$tmp/err"; fail=1; }

printf 'void f(QLabel* l) {\n  l->setStyleSheet(\n      QStringLiteral("color:%%1;").arg(c.name()));\n}\n' > "$tmp/src/ui/books/label.cpp"
if "$root/scripts/check-kit-boundaries" "$tmp/src" 2> "$tmp/err"; then echo "FAIL: a coloured style string passed"; fail=1; fi
grep -q "ui/books/label.cpp:2: setStyleSheet with a colour" "$tmp/err" || { echo "FAIL: style not named"; cat "$tmp/err"; fail=1; }
exit $fail
