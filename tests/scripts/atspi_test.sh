#!/usr/bin/env bash
# The program as a screen reader reads it: under Xvfb with the accessibility bus (AT-SPI), signed
# in to the stand-in's demo account; see atspi_test.py. Skipped (77) only where the tools are
# missing (scripts/deps installs them).
set -uo pipefail
for tool in Xvfb openbox xdotool dbus-daemon; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/deps installs it)"; exit 77; }
done
launcher=""
for l in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  [ -x "$l" ] && launcher="$l" && break
done
[ -n "$launcher" ] || { echo "at-spi-bus-launcher is not installed (scripts/deps installs at-spi2-core)"; exit 77; }
# The distribution's interpreter holds the bindings (a version manager's python3 may not).
py=""
for p in /usr/bin/python3 python3; do
  if "$p" -c 'import pyatspi' 2>/dev/null; then py="$p"; break; fi
done
[ -n "$py" ] || { echo "python3-pyatspi is not installed (scripts/deps installs it)"; exit 77; }
ZELVO_ATSPI_LAUNCHER="$launcher" exec timeout 300 "$py" "$(dirname "$0")/atspi_test.py" "$@"
