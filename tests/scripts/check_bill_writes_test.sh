#!/usr/bin/env bash
# The bill-write check passes on writes through the ledger and on DAO reads, and fails, naming
# file and line, on a screen file that opens a transaction or writes a bill or an account itself.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/src/ui/books" "$tmp/src/logic/book" "$tmp/src/core/bills"
printf 'void f(Bill b) {\n  ledger::Write().put(b).commit();\n  BillDao().findById(1);\n  // BillDao().saveAll({b});\n}\n' > "$tmp/src/ui/books/save_presenter.cpp"
printf 'void g() { zdb::Transaction tx(db); BillDao().saveAll({}); }\n' > "$tmp/src/core/bills/ledger.cpp"
fail=0
"$root/scripts/check-bill-writes" "$tmp/src" 2> "$tmp/err" || { echo "FAIL: clean tree refused"; cat "$tmp/err"; fail=1; }

printf 'void h(Asset a) {\n  const AssetDao dao;\n  dao.update(a);\n}\n' > "$tmp/src/logic/book/clear_logic.cpp"
printf 'void k() {\n  zdb::Transaction tx(d);\n}\n' > "$tmp/src/ui/books/page.cpp"
if "$root/scripts/check-bill-writes" "$tmp/src" 2> "$tmp/err"; then echo "FAIL: writes of their own passed"; fail=1; fi
grep -q "logic/book/clear_logic.cpp:3: update on a bill or account DAO" "$tmp/err" || { echo "FAIL: DAO write not named"; cat "$tmp/err"; fail=1; }
grep -q "ui/books/page.cpp:2: opens a transaction" "$tmp/err" || { echo "FAIL: transaction not named"; cat "$tmp/err"; fail=1; }
exit $fail
