#!/usr/bin/env bash
# The program reaches its first frame under a real X server (Xvfb) with an empty data folder and
# no session bus, and quits there (ZELVO_STARTUP_PROBE=1). Skipped (77) where xvfb-run is missing.
set -uo pipefail
app="$1"
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed (scripts/deps installs it)"; exit 77; }
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
out="$(env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb ZELVO_STARTUP_PROBE=1 ZELVO_DATA_DIR="$tmp/data" \
  DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/zelvo-test-no-session-bus \
  timeout 120 xvfb-run -a -s '-screen 0 1280x800x24' "$app" 2>"$tmp/err")"
code=$?
if [ $code -ne 0 ] || ! grep -qE 'first frame after [0-9]+ ms' <<<"$out"; then
  echo "FAIL: no first frame under Xvfb (exit $code)"; echo "$out"; cat "$tmp/err"; exit 1
fi
exit 0
