#!/usr/bin/env bash
# The gate check passes on gates opened and stamped through utils/time_gates.h (and on the gates
# file itself) and fails, naming file and line, on a direct stamp call, a refresh interval of its
# own and a gate declared elsewhere.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/clean/utils" "$tmp/bare"
cat > "$tmp/clean/utils/time_gates.cpp" <<'CPP'
bool gateOpen(const RefreshGate& gate, const QString& suffix) {
    return functions::isExpired(gateBaseKey(gate, suffix), gate.intervalMs);
}
CPP
cat > "$tmp/clean/clean.cpp" <<'CPP'
static constexpr int kPollIntervalMs = 2'000;
static constexpr qint64 kAutoRefresh = 3600;
bool due() { return gateOpen(gates::banners); }
void done() { gateStamp(gates::categories, "7_0"); }
// functions::recordExpire("old"); static constexpr qint64 kRefreshMs = 1;
const char* text = "isExpired(x)";
CPP
cat > "$tmp/bare/bare.cpp" <<'CPP'
class P {
    static constexpr qint64 kRefreshIntervalMs = 86'400'000;
};
bool due() { return functions::isExpired("refresh_cate_1_0", 1000); }
void done() {
    recordExpire("home_activity_refresh");
}
inline constexpr RefreshGate mine = {"mine", 1, 1};
const qint64 kIconRefreshMs = 7'200'000;
CPP
fail=0
"$root/scripts/check-time-gates" "$tmp/clean" 2> "$tmp/err" || { echo "FAIL: clean files refused"; cat "$tmp/err"; fail=1; }
if "$root/scripts/check-time-gates" "$tmp/clean" "$tmp/bare" 2> "$tmp/err"; then
  echo "FAIL: gates kept by hand passed"; fail=1
fi
for line in 2 4 6 8 9; do
  grep -q "bare/bare.cpp:$line:" "$tmp/err" || { echo "FAIL: line $line not named"; fail=1; }
done
[ "$(grep -c 'bare/bare.cpp' "$tmp/err")" = 5 ] || { echo "FAIL: not exactly five places"; fail=1; }
[ $fail = 0 ] || cat "$tmp/err"
exit $fail
