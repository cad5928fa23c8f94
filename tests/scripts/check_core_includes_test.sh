#!/usr/bin/env bash
# The include check passes on a clean core file and fails on one that reaches QtWidgets,
# directly or through a header of the project, and on a core file that includes a screen folder.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/src/core" "$tmp/src/ui/page"
printf '#pragma once\n#include <QtCore/QString>\n' > "$tmp/src/core/clean.h"
printf '#include "core/clean.h"\n// #include <QtWidgets/QLabel>\n' > "$tmp/src/core/clean.cpp"
printf '#pragma once\n#include <QtWidgets/QWidget>\n' > "$tmp/src/ui/page/view.h"
printf '#include "ui/page/view.h"\n' > "$tmp/src/ui/page/page_presenter.cpp"
printf '#include <QLabel>\n' > "$tmp/src/core/direct.cpp"
mkdir -p "$tmp/src/core/sync" "$tmp/src/ui/home"
printf '#pragma once\nint counter();\n' > "$tmp/src/ui/home/home_refresh_provider.h"
printf '#include "core/clean.h"\n\n#include "ui/home/home_refresh_provider.h"\n' > "$tmp/src/core/sync/syncer.cpp"
fail=0
check() { # want, sources...
  local want="$1"; shift
  printf '%s\n' "$@" > "$tmp/list"
  "$root/scripts/check-core-includes" "$tmp/src" "$tmp/list" 2> "$tmp/err"
  local got=$?
  if [ "$got" != "$want" ]; then
    echo "FAIL: $* gave $got, want $want"; cat "$tmp/err"; fail=1
  fi
}
check 0 "$tmp/src/core/clean.cpp"
check 1 "$tmp/src/core/clean.cpp" "$tmp/src/ui/page/page_presenter.cpp"
grep -q 'page_presenter.cpp -> ui/page/view.h -> <QtWidgets/QWidget>' "$tmp/err" || { echo "FAIL: chain not named"; cat "$tmp/err"; fail=1; }
check 1 "$tmp/src/core/direct.cpp"
check 1 "$tmp/src/core/sync/syncer.cpp"
grep -q 'core/sync/syncer.cpp:3: includes "ui/home/home_refresh_provider.h"' "$tmp/err" || { echo "FAIL: upward include not named"; cat "$tmp/err"; fail=1; }
exit $fail
