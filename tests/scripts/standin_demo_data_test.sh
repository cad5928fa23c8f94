#!/usr/bin/env bash
# The stand-in starts with the demo data on a new file whether or not the feedback keys are handed over.
set -euo pipefail
standin="$1"
work="$(mktemp -d)"
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
for keys in none given; do
  rm -f "$work/port" "$work/db"
  if [ "$keys" = given ]; then
    export ZELVO_STANDIN_PELLORA_KEY=k ZELVO_STANDIN_PELLORA_SECRET=s
  fi
  ZELVO_STANDIN_USERS="demo@zelvo.test:demo1234" "$standin" --db "$work/db" --port-file "$work/port" --port 0 \
    --demo-data 1 >"$work/log" 2>&1 &
  pid=$!
  for _ in $(seq 1 300); do
    [ -s "$work/port" ] && break
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "stand-in ended before listening (feedback keys: $keys):"
      cat "$work/log"
      exit 1
    fi
    sleep 0.1
  done
  [ -s "$work/port" ] || { echo "stand-in did not listen (feedback keys: $keys)"; exit 1; }
  # The ids the README's and the Auto Record page's examples name are the demo's own: Food 1001
  # with Lunch 1003 in the user's own tree, Cash 1001 and the bank account 1002.
  if [ "$keys" = none ]; then
    readme="$(dirname "$0")/../../README.md"
    page="$(dirname "$0")/../../src/ui/auto/shortcuts/shortcuts_settings_page.cpp"
    grep -qF '"cateLevel1Id":1001,"cateLevel2Id":1003,"assetId":1001' "$readme" || { echo "README example ids changed"; exit 1; }
    grep -qF '"fromAssetId":1002,"toAssetId":1001' "$readme" || { echo "README transfer ids changed"; exit 1; }
    grep -qF '\"cateLevel1Id\":1001,\"assetId\":1001' "$page" || { echo "Auto Record page example ids changed"; exit 1; }
    got="$(sqlite3 "$work/db" "SELECT group_concat(name, '/') FROM (SELECT name FROM categories WHERE tree LIKE 'u:%' AND id IN (1001, 1003) ORDER BY id)")"
    [ "$got" = "Food/Lunch" ] || { echo "demo categories 1001 and 1003 are '$got', not Food/Lunch"; exit 1; }
    got="$(sqlite3 "$work/db" "SELECT group_concat(json_extract(body, '$.name'), '/') FROM (SELECT body FROM records WHERE kind='asset' AND id IN ('1001', '1002') ORDER BY id)")"
    [ "$got" = "Cash/Bank of China" ] || { echo "demo accounts 1001 and 1002 are '$got', not Cash/Bank of China"; exit 1; }
  fi
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
done
