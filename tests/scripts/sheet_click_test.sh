#!/usr/bin/env bash
# A click right after a sheet closes reaches its control, under a real X server with a window
# manager (Xvfb, openbox, input by xdotool), beside the stand-in: see sheet_click_test.py. Skipped
# (77) only where those tools are missing (scripts/deps installs them).
set -uo pipefail
for tool in Xvfb openbox xdotool python3; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/deps installs it)"; exit 77; }
done
exec timeout 300 python3 "$(dirname "$0")/sheet_click_test.py" "$@"
