#!/usr/bin/env bash
# The floor symbol check passes on two libraries whose calls run down (a template defined weakly
# below counts, though a floor above defines it strongly) and fails, naming the floor, the symbol
# and the object, on a call that runs up.
# check_floor_symbols_test.sh [<c++ compiler> [<nm> [<ar>]]]
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cxx="${1:-c++}"
nm="${2:-nm}"
ar="${3:-ar}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1
library() { # library <name> <source>...: lib<name>.a of one object a source
  local name="$1" n=0
  shift
  rm -f "lib$name.a"
  for source in "$@"; do
    n=$((n + 1))
    printf '%s\n' "$common" "$source" > "$name$n.cpp"
    "$cxx" -std=c++20 -c "$name$n.cpp" -o "$name$n.o" && "$ar" rcs "lib$name.a" "$name$n.o" || return 1
  done
}
common='namespace shop {
template <class T> T twice(T v) { return v + v; }
int price(int n);
int highValue(int n);
}'
fail=0

# Down: high calls low. low1.o needs the template that low2.o instantiates weakly and high defines
# strongly: the weak one below counts.
library low 'extern template int shop::twice<int>(int);
int shop::price(int n) { return twice(n) + 1; }' 'int lowTwice(int n) { return shop::twice(n); }' || exit 1
library high 'template <> int shop::twice<int>(int v) { return 2 * v; }
int shop::highValue(int n) { return price(n); }' || exit 1
"$root/scripts/check-floor-symbols" --nm "$nm" liblow.a libhigh.a 2> err ||
  { echo "FAIL: a downward pair refused"; cat err; fail=1; }

# Up: low calls a function only high defines; the same libraries named top first pass.
library low 'int shop::price(int n) { return highValue(n) + 1; }' || exit 1
library high 'int shop::highValue(int n) { return n * 2; }' || exit 1
if "$root/scripts/check-floor-symbols" --nm "$nm" liblow.a libhigh.a 2> err; then
  echo "FAIL: an upward call passed"
  fail=1
fi
grep -qF 'low: low1.o needs shop::highValue(int) (_ZN4shop9highValueEi), which only high above it defines' err ||
  { echo "FAIL: the upward call not named"; cat err; fail=1; }
"$root/scripts/check-floor-symbols" --nm "$nm" libhigh.a liblow.a 2> err ||
  { echo "FAIL: the pair in the other order refused"; cat err; fail=1; }
exit $fail
