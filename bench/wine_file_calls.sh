#!/usr/bin/env bash
# The file system calls of one silent installation under Wine, vizodiz against NSIS, from Wine's
# file trace (WINEDEBUG=+file): file opens (NtCreateFile, which NtOpenFile and every Win32 open
# go through), opens that failed because nothing was there, changes of the current folder
# (RtlSetCurrentDirectory_U), opens for deletion (DELETE access: DeleteFile, MoveFile's source,
# a rename), their sum, and attribute queries that found nothing (NtQueryAttributesFile, which
# Wine traces only when it fails) besides. Uses the payloads
# and installers of bench/nsis_compare.sh. Not part of the test command.
#   bench/wine_file_calls.sh [NAME] [VIZODIZ_SETUP]   (NAME: small or large; after nsis_compare.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
name=${1:-small}
work=$PWD/build/bench-nsis
vizodiz=${2:-$work/$name-vizodiz.exe}
nsis=$work/$name-nsis.exe
[ -f "$vizodiz" ] && [ -f "$nsis" ] || { echo "run bench/nsis_compare.sh first"; exit 1; }
files=$(wc -l <"$work/$name.sha256")

state=$work/wine-trace
tests/wine/wine_env.sh start "$state" >/dev/null
trap 'tests/wine/wine_env.sh stop "$state"' EXIT
# shellcheck disable=SC1091
. "$state/env"
wineserver -w
wineserver -p  # started without tracing: only the installer's own calls are traced
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wine_c=$WINEPREFIX/drive_c

count() {  # LABEL INSTALLER ARGS...
  local label=$1 trace=$work/$name-$1.trace
  shift
  rm -rf "$wine_c/bench"
  WINEDEBUG=+file wine "$@" >/dev/null 2>"$trace" || { echo "FAIL: $label ended with $?" >&2; exit 1; }
  [ "$(find "$wine_c/bench" -type f | wc -l)" = "$files" ] || { echo "FAIL: $label did not install every file" >&2; exit 1; }
  awk -v label="$label" -v files="$files" '
    /trace:file:NtCreateFile handle=/ {
      opens++
      # access is 8 hex digits; DELETE (0x00010000) is the low bit of the fourth
      if (match($0, /access=[0-9a-fA-F]+/) && index("13579bdfBDF", substr($0, RSTART + 10, 1))) deletes++
    }
    /warn:file:NtCreateFile .* not found/ { failed++ }
    /trace:file:RtlSetCurrentDirectory_U/ { folders++ }
    /warn:file:NtQueryAttributesFile .* not found/ { attributes++ }
    END {
      sum = opens + failed + folders + deletes
      printf "%-8s opens %6d  failed opens %5d  current-folder changes %5d  opens for deletion %5d  sum %6d (%.2f a file)  failed attribute queries %5d\n",
        label, opens, failed, folders, deletes, sum, sum / files, attributes
    }' "$trace"
}

echo "$name: $files files"
count vizodiz "$vizodiz" /Q '/D=C:\bench\v'
count NSIS "$nsis" /S '/D=C:\bench\n'
rm -rf "$wine_c/bench"
