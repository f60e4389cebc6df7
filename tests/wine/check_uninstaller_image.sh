#!/usr/bin/env bash
# The uninstaller's file: the same kind of program as the stub (check_pe_image.sh), besides
# dialog 109, by which an installer recognises an old uninstaller as ours. Its size is printed
# (it is copied into every package and installed with every product; the goal is under 64 KB).
set -u
exe=$1
fail() { echo "FAIL: $*"; exit 1; }
"$(dirname "$0")/check_pe_image.sh" "$exe" || exit 1
dump=$(i686-w64-mingw32-objdump -p "$exe")
awk '/Entry: ID: 0x000005,/ {getline; getline; print $4}' <<<"$dump" | grep -q '^0x00006d,' ||
  fail "no dialog 109 among the resources"
size=$(stat -c %s "$exe")
echo "ok: dialog 109, $size bytes"
