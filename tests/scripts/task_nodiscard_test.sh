#!/usr/bin/env bash
# A task started and dropped fails the build: a fixture compiled with the flags of a file of the
# logic floor (its precompiled header puts the [[nodiscard]] mark first) fails on each bare start,
# naming its line, while awaited, kept and detached tasks compile.
# task_nodiscard_test.sh <build dir>
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cat > "$tmp/clean.cpp" <<'CPP'
#include "utils/crash/detach.h"
QCoro::Task<int> count();
struct Sheet {
    QCoro::Task<void> loadData();
};
QCoro::Task<void> run(Sheet& s) {
    co_await s.loadData();
    QCoro::Task<int> kept = count();
    const int n = co_await std::move(kept);
    detach(s.loadData(), "sheet rows");
    detach(count(), "count");
    (void)n;
}
CPP
cat > "$tmp/bare.cpp" <<'CPP'
#include "utils/crash/detach.h"
QCoro::Task<int> count();
struct Sheet {
    QCoro::Task<void> loadData();
    static QCoro::Task<bool> check();
};
void open(Sheet& s) {
    s.loadData();
    count();
    Sheet::check();
}
CPP
# The compile command of one file of zelvo_logic, for another file and without output.
command_for() {
  python3 - "$build/compile_commands.json" "$1" <<'PY'
import json, shlex, sys
entries = [e for e in json.load(open(sys.argv[1])) if 'zelvo_logic.dir' in e.get('command', '') and '-include' in e['command']]
if not entries:
    sys.exit('no file of zelvo_logic with a precompiled header in compile_commands.json')
args = shlex.split(entries[0]['command'])
if args[0].endswith('ccache'):
    args = args[1:]
out, skip = [], False
for a in args:
    if skip:
        skip = False
        continue
    if a in ('-o', '-c', '-MF', '-MT'):
        skip = True
        continue
    if a in ('-MD', '-MMD'):
        continue
    out.append(a)
print(shlex.join(out + ['-fsyntax-only', sys.argv[2]]))
PY
}
fail=0
clean="$(command_for "$tmp/clean.cpp")" || { echo "FAIL: no command"; exit 1; }
(cd "$build" && eval "$clean") 2> "$tmp/err" || { echo "FAIL: awaited, kept and detached tasks refused"; cat "$tmp/err"; fail=1; }
bare="$(command_for "$tmp/bare.cpp")"
if (cd "$build" && eval "$bare") 2> "$tmp/err"; then
  echo "FAIL: bare task starts compiled"; fail=1
fi
for line in 8 9 10; do
  grep -q "bare.cpp:$line:.*unused-result" "$tmp/err" || { echo "FAIL: line $line not refused"; fail=1; }
done
[ $fail = 0 ] || cat "$tmp/err"
exit $fail
