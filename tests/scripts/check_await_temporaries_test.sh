#!/usr/bin/env bash
# The awaited-temporaries check passes on values named before their co_await (and on subscripts,
# strings and comments that look alike) and fails, naming file and line, on a lambda or a
# designated braced value made inside the awaited statement.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/clean" "$tmp/bad"
cat > "$tmp/clean/clean.cpp" <<'CPP'
QCoro::Task<void> open(QWidget* w, QList<int> rows) {
    const std::function<QWidget*()> builder = [w] { return new Sheet(w); };
    const SheetOptions options{.isFullHeight = true};
    co_await showSheet(w, builder, options);
    co_await load(rows[0], "{.key = 1}");
    // co_await showSheet(w, [] { return nullptr; });
    auto task = [](int n) -> QCoro::Task<void> { co_await wait(n); };
    detach(task(1), "wait");
}
CPP
cat > "$tmp/bad/bad.cpp" <<'CPP'
QCoro::Task<bool> ask(QWidget* w) {
    auto confirmed = std::make_shared<bool>(false);
    co_await showSheet(w, [confirmed] { return new Tips(confirmed); });
    co_await showDialogReact(w, title, message,
                             {.confirmText = text});
    co_return co_await updateAll({.withAsset = true});
}
QCoro::Task<void> shapes(bool move) {
    answer = move ? co_await moveIt(1)
                  : co_await changeIt(1);
    if (!co_await pushAll() || waiting() > 0) co_return;
    const bool ok = co_await pushAll();
    if (!ok || waiting() > 0) co_return;
    co_await load(a ? 1 : 2, b && c);
    co_await ns::load(x);
}
CPP
fail=0
"$root/scripts/check-await-temporaries" "$tmp/clean" 2> "$tmp/err" || { echo "FAIL: clean file refused"; cat "$tmp/err"; fail=1; }
if "$root/scripts/check-await-temporaries" "$tmp/clean" "$tmp/bad" 2> "$tmp/err"; then
  echo "FAIL: awaited temporaries passed"; fail=1
fi
grep -q "bad/bad.cpp:3: a lambda" "$tmp/err" || { echo "FAIL: lambda not named"; cat "$tmp/err"; fail=1; }
grep -q "bad/bad.cpp:4: a designated braced value" "$tmp/err" || { echo "FAIL: options not named"; cat "$tmp/err"; fail=1; }
grep -q "bad/bad.cpp:6: a designated braced value" "$tmp/err" || { echo "FAIL: co_return co_await not named"; cat "$tmp/err"; fail=1; }
grep -q "bad/bad.cpp:9: a co_await in a conditional" "$tmp/err" || { echo "FAIL: conditional not named"; cat "$tmp/err"; fail=1; }
grep -q "bad/bad.cpp:10: a co_await in a conditional" "$tmp/err" || { echo "FAIL: second branch not named"; cat "$tmp/err"; fail=1; }
grep -q "bad/bad.cpp:11: a co_await under && or ||" "$tmp/err" || { echo "FAIL: logical operand not named"; cat "$tmp/err"; fail=1; }
! grep -qE "bad/bad.cpp:1[2-5]:" "$tmp/err" || { echo "FAIL: a named await or nested operator refused"; cat "$tmp/err"; fail=1; }
! grep -q "clean/" "$tmp/err" || { echo "FAIL: a clean line refused"; cat "$tmp/err"; fail=1; }
exit $fail
