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
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
done
