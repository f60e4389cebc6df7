#!/usr/bin/env bash
# Size of the win32 programs: each file's size and the raw (file) and virtual size of each PE
# section, from i686-w64-mingw32-objdump -h. The .bss line has no bytes in the file.
# usage: bench/size_report.sh [EXE...]   (default: the stub and the uninstaller, after ./scripts/build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# = 0 ]; then set -- build/win32/vizodiz-stub.exe build/win32/vizodiz-uninstall.exe; fi
for exe in "$@"; do
  printf '%s: %d bytes\n' "$exe" "$(stat -c %s "$exe")"
  # objdump -h gives each section's virtual size; the raw size, rounded to the file alignment,
  # is the gap to the next section's file offset (or to the end of the file).
  i686-w64-mingw32-objdump -h "$exe" | awk -v file_size="$(stat -c %s "$exe")" '
    $1 ~ /^[0-9]+$/ { n++; name[n] = $2; size[n] = strtonum_hex($3); offset[n] = strtonum_hex($6) }
    function strtonum_hex(h,   i, v, c) {
      v = 0; h = tolower(h)
      for (i = 1; i <= length(h); i++) { c = index("0123456789abcdef", substr(h, i, 1)) - 1; v = v * 16 + c }
      return v
    }
    END {
      printf "  %-10s %9s %9s\n", "section", "virtual", "in file"
      for (i = 1; i <= n; i++) {
        raw = 0
        if (offset[i] > 0) {
          next_offset = file_size
          for (j = i + 1; j <= n; j++) if (offset[j] > 0) { next_offset = offset[j]; break }
          raw = next_offset - offset[i]
        }
        printf "  %-10s %9d %9d\n", name[i], size[i], raw
      }
    }'
done
