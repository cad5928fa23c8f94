#!/usr/bin/env bash
# The floor check passes on a tree whose includes run down and fails, naming file and line, on an
# include that runs up a floor or a step of the kit, on a kit file that includes the domain or a
# screen folder, and on a screen folder's file that includes another's; naming the folders, on
# screen folders round a circle and on a folder that no row of its table names. Quoted, angle and
# ../ includes count alike.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
clean="$tmp/clean"
src="$tmp/src"
put() { # put <file under src> <text>
  mkdir -p "$(dirname "$clean/$1")"
  printf "$2" > "$clean/$1"
}
put utils/clock.cpp '#include <QString>\n#include <utils/clock.h>\n'
put bean/bill.cpp '#include "utils/clock.h"\n'
put database/bill_dao.cpp '#include "bean/bill.h"\n#include "../utils/kv.h"\n'
put core/book_manager.cpp '#include "database/bill_dao.h"\n'
put logic/state/home_state.cpp '#include "core/book_manager.h"\n'
put ui/books/book_list_presenter.cpp '#include "core/book_manager.h"\n#include "logic/state/home_state.h"\n'
put ui/theme/metrics.cpp '#include "utils/clock.h"\n'
put ui/base/base.cpp '#include "ui/theme/metrics.h"\n// #include "ui/widget/list/row.h"\n/* #include "core/book_manager.h" */\n'
put ui/widget/list/row.cpp '#include "ui/base/base.h"\n#include "row_logic.h"\n#include "utils/clock.h"\n'
put ui/widget/list/row_logic.cpp '#include "core/book_manager.h"\n'
put ui/parts/bill/bill_row.cpp '#include "ui/widget/list/row.h"\n#include "bill_row_logic.h"\n#include "database/bill_dao.h"\n'
put ui/parts/bill/bill_row_logic.cpp '#include "core/book_manager.h"\n'
put ui/books/book_page.cpp '#include "ui/parts/bill/bill_row.h"\n#include "book_list_presenter.h"\n#include "../../logic/state/home_state.h"\n'
put ui/tags/tag_chip.cpp '#include <ui/widget/list/row.h>\n'
put ui/tags/tag_list_presenter.cpp '#include "core/book_manager.h"\n'
put ui/home_page/dashboard/dash_card.cpp '#include "ui/parts/bill/bill_row.h"\n#include "ui/home_page/home_page.h"\n'
put assetrecord/sheet/sheet_page.cpp '#include "ui/parts/bill/bill_row.h"\n'
put ui/startup/app_startup.cpp '#include "ui/books/book_page.h"\n#include "ui/home_page/home_page.h"\n'
put ui/services.cpp '#include "ui/tags/tag_chip.h"\n'
put main.cpp '#include "ui/startup/app_startup.h"\n'

fail=0
cp -a "$clean" "$src"
"$root/scripts/check-layers" "$src" 2> "$tmp/err" || { echo "FAIL: a one-way tree refused"; cat "$tmp/err"; fail=1; }

check() { # check <what> <text the report must hold> [<file> <text>]...: those files over the clean tree
  local what="$1" want="$2"
  shift 2
  rm -rf "$src"
  cp -a "$clean" "$src"
  while [ $# -gt 0 ]; do
    mkdir -p "$(dirname "$src/$1")"
    printf "$2" > "$src/$1"
    shift 2
  done
  if "$root/scripts/check-layers" "$src" 2> "$tmp/err"; then echo "FAIL: $what passed"; fail=1; fi
  grep -qF "$want" "$tmp/err" || { echo "FAIL: $what not named"; cat "$tmp/err"; fail=1; }
}

check "a record including a service" \
  'bean/bill.cpp:3: the records floor includes "core/book_manager.h" of the services floor above it' \
  bean/bill.cpp '#include "utils/clock.h"\n\n#include "core/book_manager.h"\n'
check "a ground file's angle include of a service" \
  'utils/clock.cpp:2: the ground floor includes <core/book_manager.h> of the services floor above it' \
  utils/clock.cpp '#include <QString>\n#include <core/book_manager.h>\n'
check "a ../ include running up" \
  'database/bill_dao.cpp:2: the store floor includes "../core/sync/sync.h" (core/sync/sync.h) of the services floor above it' \
  database/bill_dao.cpp '#include "bean/bill.h"\n#include "../core/sync/sync.h"\n'
check "a presenter including a screen" \
  'ui/books/book_list_presenter.cpp:1: the logic floor includes "ui/books/book_page.h" of the screens floor above it' \
  ui/books/book_list_presenter.cpp '#include "ui/books/book_page.h"\n'
check "a file of logic/ including a screen" \
  'logic/state/home_state.cpp:2: the logic floor includes "ui/home_page/home_page.h" of the screens floor above it' \
  logic/state/home_state.cpp '#include "core/book_manager.h"\n#include "ui/home_page/home_page.h"\n'
check "the theme including a kit control" \
  "ui/theme/text_format.cpp:1: the kit's theme includes \"ui/widget/list/row.h\" of its controls above it" \
  ui/theme/text_format.cpp '#include "ui/widget/list/row.h"\n'
check "a kit file including a DAO" \
  'ui/widget/list/row.cpp:2: the kit includes "database/bill_dao.h" of the store floor; the kit knows no domain' \
  ui/widget/list/row.cpp '#include "ui/base/base.h"\n#include "database/bill_dao.h"\n'
check "a kit file including a record by an angle include" \
  'ui/base/base.cpp:1: the kit includes <bean/bill.h> of the records floor; the kit knows no domain' \
  ui/base/base.cpp '#include <bean/bill.h>\n'
check "a kit file including a screen folder's presenter" \
  'ui/widget/list/row.cpp:3: the kit includes "ui/books/book_list_presenter.h" of the screen folder ui/books/' \
  ui/widget/list/row.cpp '#include "ui/base/base.h"\n\n#include "ui/books/book_list_presenter.h"\n'
check "a kit file including shared logic of the screens" \
  'ui/common/notice.cpp:1: the kit includes "logic/state/home_state.h" of the logic floor outside the kit; the kit knows no domain' \
  ui/common/notice.cpp '#include "logic/state/home_state.h"\n'
check "a kit file's ../ include of a screen" \
  'ui/widget/list/row.cpp:1: the kit floor includes "../../tags/tag_chip.h" (ui/tags/tag_chip.h) of the screens floor above it' \
  ui/widget/list/row.cpp '#include "../../tags/tag_chip.h"\n'
check "a parts file including a screen" \
  'ui/parts/bill/bill_row.cpp:2: the parts floor includes "ui/books/book_page.h" of the screens floor above it' \
  ui/parts/bill/bill_row.cpp '#include "ui/widget/list/row.h"\n#include "ui/books/book_page.h"\n'
check "a logic file of the parts including a part" \
  'ui/parts/bill/bill_row_logic.cpp:1: the logic floor includes "bill_row.h" (ui/parts/bill/bill_row.h) of the parts floor above it' \
  ui/parts/bill/bill_row_logic.cpp '#include "bill_row.h"\n'
check "a screen file including another screen folder's file" \
  'ui/books/book_page.cpp:2: the screen folder ui/books/ includes "ui/tags/tag_chip.h" of the screen folder ui/tags/' \
  ui/books/book_page.cpp '#include "ui/parts/bill/bill_row.h"\n#include "ui/tags/tag_chip.h"\n'
check "a screen file including another screen folder's presenter" \
  'ui/home_page/dashboard/dash_card.cpp:1: the screen folder ui/home_page/ includes "ui/tags/tag_list_presenter.h" of the screen folder ui/tags/' \
  ui/home_page/dashboard/dash_card.cpp '#include "ui/tags/tag_list_presenter.h"\n'
check "a screen file's ../ include of another screen folder" \
  'ui/tags/tag_chip.cpp:1: the screen folder ui/tags/ includes "../books/book_page.h" (ui/books/book_page.h) of the screen folder ui/books/' \
  ui/tags/tag_chip.cpp '#include "../books/book_page.h"\n'
check "a screen file including assetrecord/" \
  'ui/books/book_page.cpp:1: the screen folder ui/books/ includes <assetrecord/sheet/sheet_page.h> of the screen folder assetrecord/' \
  ui/books/book_page.cpp '#include <assetrecord/sheet/sheet_page.h>\n'
check "a top folder in no row" \
  'foo/: in no row of the floor table' \
  foo/bar/thing.cpp '#include "utils/clock.h"\n'
check "a file directly in ui/" \
  'ui/: in no row of the floor table' \
  ui/helpers.h '#pragma once\n'

# Screen folders round a circle through ui/home_page/: books -> tags -> home_page -> books.
check "a circle of screen folders" 'screen folders in a circle: ui/books/, ui/home_page/, ui/tags/' \
  ui/books/book_page.cpp '#include "ui/tags/tag_chip.h"\n' \
  ui/tags/tag_chip.cpp '#include "ui/home_page/dashboard/dash_card.h"\n' \
  ui/home_page/dashboard/dash_card.cpp '#include "ui/books/book_page.h"\n'
for want in 'ui/tags/ -> ui/home_page/ first at' 'includes of another screen folder: 3; circles of screen folders: 1'; do
  grep -qF "$want" "$tmp/err" || { echo "FAIL: the circle's report lacks: $want"; cat "$tmp/err"; fail=1; }
done
exit $fail
