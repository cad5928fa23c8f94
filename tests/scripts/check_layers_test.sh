#!/usr/bin/env bash
# The floor check passes on a tree whose includes run down and fails, naming file and line, on an
# include that runs up a floor or a step of the kit, and, naming the folders, on screen folders
# that include each other round a circle.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
src="$tmp/src"
mkdir -p "$src/utils" "$src/bean" "$src/database" "$src/core" "$src/ui/theme" "$src/ui/base" "$src/ui/widget/list" \
  "$src/ui/books" "$src/ui/bills" "$src/ui/tags" "$src/ui/startup" "$src/ui/home_page/state"
printf '#include "utils/clock.h"\n' > "$src/bean/bill.cpp"
printf '#include "bean/bill.h"\n#include "utils/kv.h"\n' > "$src/database/bill_dao.cpp"
printf '#include "database/bill_dao.h"\n' > "$src/core/book_manager.cpp"
printf '#include "core/book_manager.h"\n#include "ui/home_page/state/home_state_provider.h"\n' > "$src/ui/books/book_list_presenter.cpp"
printf '#include "ui/theme/metrics.h"\n// #include "ui/widget/list/row.h"\n' > "$src/ui/base/base.cpp"
printf '#include "ui/base/base.h"\n#include "ui/books/book_list_presenter.h"\n' > "$src/ui/widget/list/row.cpp"
printf '#include "ui/widget/list/row.h"\n#include "ui/tags/tag_chip.h"\n#include "ui/home_page/state/home_state_provider.h"\n' > "$src/ui/books/book_page.cpp"
printf '#include "ui/books/book_page.h"\n' > "$src/ui/startup/app_startup.cpp"
printf '#include "ui/widget/list/row.h"\n' > "$src/ui/tags/tag_chip.cpp"
fail=0
"$root/scripts/check-layers" "$src" 2> "$tmp/err" || { echo "FAIL: a one-way tree refused"; cat "$tmp/err"; fail=1; }

expect() { # expect <what> <text the report must hold>
  if "$root/scripts/check-layers" "$src" 2> "$tmp/err"; then echo "FAIL: $1 passed"; fail=1; fi
  grep -qF "$2" "$tmp/err" || { echo "FAIL: $1 not named"; cat "$tmp/err"; fail=1; }
}

# A record reaching up to a service.
printf '#include "utils/clock.h"\n\n#include "core/book_manager.h"\n' > "$src/bean/bill.cpp"
expect "a record including a service" 'bean/bill.cpp:3: the records floor includes "core/book_manager.h" of the services floor above it'
printf '#include "utils/clock.h"\n' > "$src/bean/bill.cpp"

# A presenter reaching up to a screen; the theme reaching up to the kit's controls.
printf '#include "ui/books/book_page.h"\n' > "$src/ui/books/book_list_presenter.cpp"
expect "logic including a screen" 'ui/books/book_list_presenter.cpp:1: the logic floor includes "ui/books/book_page.h" of the screens floor above it'
printf '#include "core/book_manager.h"\n' > "$src/ui/books/book_list_presenter.cpp"
printf '#include "ui/widget/list/row.h"\n' > "$src/ui/theme/text_format.cpp"
expect "the theme including a kit control" "ui/theme/text_format.cpp:1: the kit's theme includes \"ui/widget/list/row.h\" of its controls above it"
rm "$src/ui/theme/text_format.cpp"

# Screen folders round a circle: books -> tags -> bills -> books.
printf '#include "ui/bills/bill_row.h"\n' > "$src/ui/tags/tag_chip.cpp"
printf '#include "ui/books/book_page.h"\n' > "$src/ui/bills/bill_row.cpp"
expect "a circle of screen folders" 'screen folders in a circle: ui/bills/, ui/books/, ui/tags/'
grep -qF 'ui/tags/ -> ui/bills/ first at' "$tmp/err" || { echo "FAIL: the circle's step not named"; cat "$tmp/err"; fail=1; }
exit $fail
