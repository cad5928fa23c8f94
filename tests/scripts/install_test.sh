#!/usr/bin/env bash
# The desktop entry validates, and a staged install (DESTDIR) holds the program without its debug
# information, the entry, the icon at every size and the documentation.
# usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
src="$2"
if ! command -v desktop-file-validate >/dev/null; then
  echo "desktop-file-validate is not installed (scripts/deps installs desktop-file-utils)"
  exit 77
fi
desktop-file-validate "$src/data/zelvo.desktop"
grep -qx 'Icon=zelvo' "$src/data/zelvo.desktop"
grep -qx 'MimeType=x-scheme-handler/zelvo;x-scheme-handler/zvgoto;' "$src/data/zelvo.desktop"

stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix /usr >"$stage.log" 2>&1 || { cat "$stage.log"; exit 1; }
rm -f "$stage.log"
root="$stage/usr"
fail=0
need() { [ -e "$root/$1" ] || { echo "missing from the install: $1"; fail=1; }; }
need bin/zelvo
need share/applications/zelvo.desktop
for size in 16 24 32 48 64 128 256 512; do need "share/icons/hicolor/${size}x${size}/apps/zelvo.png"; done
need share/icons/hicolor/scalable/apps/zelvo.svg
need share/doc/zelvo/README.md
need share/doc/zelvo/packaging.md
need share/doc/zelvo/configuration.md
[ "$fail" = 0 ] || exit 1
[ -x "$root/bin/zelvo" ] || { echo "bin/zelvo is not executable"; exit 1; }
if readelf -S "$root/bin/zelvo" | grep -q '\.debug_'; then
  echo "bin/zelvo still carries debug information"
  exit 1
fi
# Crash traces name frames from the symbol table: it stays.
readelf -S "$root/bin/zelvo" | grep -q '\.symtab' || { echo "bin/zelvo lost its symbol table"; exit 1; }
desktop-file-validate "$root/share/applications/zelvo.desktop"
echo "install: program, entry, icons and docs in place"
