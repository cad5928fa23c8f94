#!/usr/bin/env bash
# The task check passes on detached and awaited tasks (and Q_UNUSED of other values) and fails,
# naming file and line, on a task silenced with Q_UNUSED, a private runner doing the same and a
# task-returning call cast to void (the way past the [[nodiscard]] mark).
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/clean" "$tmp/bare"
cat > "$tmp/clean/clean.cpp" <<'CPP'
QCoro::Task<void> f(int n) {
    Q_UNUSED(n);
    detach(load(), "records");
    QCoro::Task<int> t = count();
    co_await std::move(t);
}
// QCoro::Task<void> t = load(); Q_UNUSED(t);
CPP
cat > "$tmp/bare/bare.cpp" <<'CPP'
void start() {
    QCoro::Task<void> t = load();
    Q_UNUSED(t);
}
void runTask(QCoro::Task<bool>&& task) { Q_UNUSED(task); }
QCoro::Task<int> Sheet::loadData() { co_return 1; }
void open(Sheet* s) {
    (void)s->loadData();
    static_cast<void>(Sheet::loadData());
    (void)s->size();
}
CPP
fail=0
"$root/scripts/check-detached-tasks" "$tmp/clean" 2> "$tmp/err" || { echo "FAIL: clean file refused"; cat "$tmp/err"; fail=1; }
if "$root/scripts/check-detached-tasks" "$tmp/clean" "$tmp/bare" 2> "$tmp/err"; then
  echo "FAIL: a silenced task passed"; fail=1
fi
grep -q "bare/bare.cpp:3: task t dropped" "$tmp/err" || { echo "FAIL: place not named"; cat "$tmp/err"; fail=1; }
grep -q "bare/bare.cpp:5: task task dropped" "$tmp/err" || { echo "FAIL: runner not named"; cat "$tmp/err"; fail=1; }
grep -q "bare/bare.cpp:8: task loadData() dropped" "$tmp/err" || { echo "FAIL: void cast not named"; cat "$tmp/err"; fail=1; }
grep -q "bare/bare.cpp:9: task loadData() dropped" "$tmp/err" || { echo "FAIL: static_cast not named"; cat "$tmp/err"; fail=1; }
! grep -q "bare/bare.cpp:10" "$tmp/err" || { echo "FAIL: a cast of another value refused"; cat "$tmp/err"; fail=1; }
exit $fail
