#!/usr/bin/env bash
# The demo package (docs/examples/demo.json) removed again under Wine by the uninstaller it
# installs, and an upgrade:
#   1. Windows is started again (`wineboot -r`) and the prefix's files and registry are taken down;
#   2. the real stub installs the demo (walked by wizard_driver.exe), the installed uninstaller
#      runs with /S and must end with exit code 0, Windows is started again (which deletes the
#      uninstaller and its folder), and the prefix must be as it was in 1;
#   3. the demo as version 1.0, then a version 2.0 built from it (without Docs\licence.txt, with
#      the display flag removePrevious): version 2.0 starts version 1.0's uninstaller, which takes
#      the licence away; version 2.0's uninstaller then removes everything, and after a restart
#      the prefix is again as it was in 1.
# What may differ, on purpose (docs/uninstaller.md): the INI files the demo's INI entries write
# (the files and the folder holding one), and the parent keys the installation created above
# the keys it removes (Software\Example under both roots, and the per-user Uninstall key).
# Wine changes the DriverDateData value at every start, and writes a value of its own for the
# host's copy of the demo's font (DejaVu Sans, with a Z: path) whenever there is none: both are
# left out (a value naming the installed font file is not). So are the keys in which Wine's
# device manager enumerates the display and monitors again at each start (the Enum, Class, Video
# and DeviceClasses keys below System\CurrentControlSet), which no installer writes.
#   uninstall_compare.sh STATE WIN32_DIR VIZODIZ ARTIFACTS_DIR
set -u
state=$1
win32=$(cd "$2" && pwd)
tool=$3
results=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck disable=SC1091
. "$state/env"
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
work=$(mktemp -d)
# shellcheck source=tests/wine/walk_common.sh
. "$here/walk_common.sh"
trap walk_cleanup EXIT
fail=0
problem() { echo "FAIL: $*"; fail=1; }
rm -rf "$results"
mkdir -p "$results"

product='Example Tool'
folder_win="C:\\Program Files\\$product"
uninstaller_win="$folder_win\\uninstall.exe"
wine_c=$WINEPREFIX/drive_c
folder=$(host_path "$wine_c" "$folder_win")

# ---- The packages --------------------------------------------------------------------------
manifest=$here/../../docs/examples/demo.json
cp -R "$here/../../docs/examples/complete" "$work/"
python3 - "$manifest" "$work/demo-2.0.json" <<'PY'
import json, sys
m = json.load(open(sys.argv[1]))
m["version"] = "2.0"
m["display"] = {"flags": ["removePrevious"]}
m["files"] = [f for f in m["files"] if f.get("path") != "Docs\\licence.txt"]
m["fileEdits"] = [e for e in m["fileEdits"] if e["file"] != "Docs\\licence.txt"]
json.dump(m, open(sys.argv[2], "w"))
PY
for version in 1.0 2.0; do
  source_manifest=$manifest
  [ $version = 2.0 ] && source_manifest=$work/demo-2.0.json
  "$tool" build "$source_manifest" -o "$work/setup-$version.exe" --stub "$win32/vizodiz-stub.exe" \
    --uninstaller "$win32/vizodiz-uninstall.exe" >"$work/build.out" 2>&1 ||
    { cat "$work/build.out"; echo "FAIL: version $version of the demo was not built"; exit 1; }
done

# ---- The prefix as a list of lines ---------------------------------------------------------
# Every folder and file below drive C: with its size (the temporary folders left out), and every
# line of the registry files, each value with its key, the keys' time stamps taken off.
take_down() {  # NAME
  (cd "$wine_c" && find . \( -path './windows/temp' -o -ipath './users/*/temp' \) -prune -o -printf '%y %p %s\n') |
    LC_ALL=C sort >"$work/$1.files"
  local hive
  for hive in system.reg user.reg userdef.reg; do
    sed -E -e '/^#time=/d' -e 's/^(\[.*\]) [0-9]+$/\1/' -e '/^"DriverDateData"=/d' -e '/^"DejaVu Sans \(TrueType\)"="Z:/d' -e '/^$/d' "$WINEPREFIX/$hive" |
      awk -v hive="$hive" '/^\[/ { key = $0 } { print hive " " key " " $0 }' |
      grep -vE '^system\.reg \[System\\\\CurrentControlSet\\\\(Enum|Control\\\\Class|Control\\\\Video|Control\\\\DeviceClasses)\\\\'
  done | LC_ALL=C sort >"$work/$1.registry"
}
# The restart is done when wineboot returns; the device services it starts may keep the server
# busy for a while, so the wait for them is bounded.
start_windows_again() { wineboot -r >/dev/null 2>&1; timeout 30 wineserver -w; }
# What differs from the prefix as it was, without what may differ on purpose.
differences() {  # NAME
  diff "$work/before.files" "$work/$1.files" | grep '^[<>]' |
    grep -vE '^> (d \./Program Files/Example Tool|d \./Program Files/Example Tool/Data|f \./Program Files/Example Tool/Data/paths\.ini|f \./windows/example\.ini) [0-9]+$'
  diff "$work/before.registry" "$work/$1.registry" | grep '^[<>]' |
    grep -vxE '> (system|user)\.reg \[Software\\\\Example\] \[Software\\\\Example\]|> user\.reg \[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\] \[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\]'
}
check_as_before() {  # NAME WHAT
  take_down "$1"
  differences "$1" >"$results/$1-differences.txt"
  if [ -s "$results/$1-differences.txt" ]; then
    problem "$2: the prefix differs from what it was before (< before, > after):"
    cat "$results/$1-differences.txt"
  else
    echo "$2: the prefix is as it was, but for what stays on purpose"
  fi
}
installs=0
install() {  # VERSION: the pictures and the transcript in a folder of their own
  installs=$((installs + 1))
  artifacts=$results/install-$installs-$1
  cp "$work/setup-$1.exe" "$work/setup.exe"
  walk_under_wine
  wineserver -w
  cp "$work/wine.out" "$artifacts/transcript.txt"
  [ "$walk_driver_status" = 0 ] || { problem "the driver ended with $walk_driver_status installing $1"; cat "$work/wine.err"; }
  grep -qx 'exit code: 0' "$work/wine.out" || problem "version $1 did not install with exit code 0"
}
uninstall() {  # WHAT
  (cd "$work" && wine "$uninstaller_win" /S >/dev/null 2>&1)
  local code=$?
  wineserver -w
  [ $code = 0 ] || problem "$1: the uninstaller ended with exit code $code, not 0"
}

# ---- 1. The prefix before ------------------------------------------------------------------
# A run before this one (the fixture's prefix lives on between runs) may have left its traces.
rm -rf "$folder"
for f in 'C:\Windows\example.ini' 'C:\Windows\Fonts\DejaVuSans.ttf'; do rm -f "$(host_path "$wine_c" "$f")"; done
for key in 'HKLM\Software\Example' 'HKCU\Software\Example' \
           "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product" \
           "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"; do
  wine reg delete "$key" /f >/dev/null 2>&1
done
wine reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts' /v 'DejaVu Sans (TrueType)' /f >/dev/null 2>&1
find "$wine_c/users" "$wine_c/ProgramData" -name '*.lnk' -path "*$product*" -delete 2>/dev/null
find "$wine_c/users" "$wine_c/ProgramData" -depth -type d -path "*Start Menu*" -name "$product" -exec rm -rf {} + 2>/dev/null
walk_set_look
start_windows_again
take_down before

# ---- 2. Install and remove -----------------------------------------------------------------
install 1.0
[ -f "$folder/uninstall.exe" ] || problem "no uninstaller was installed"
[ -f "$folder/Docs/licence.txt" ] || problem "the demo's files were not installed"
uninstall "the demo"
start_windows_again
[ -e "$folder/uninstall.exe" ] && problem "the uninstaller is still there after Windows started again"
check_as_before removed "install, uninstall /S, restart"

# ---- 3. An upgrade, then its removal -------------------------------------------------------
install 1.0
install 2.0
[ -f "$folder/uninstall.exe" ] || problem "version 2.0 installed no uninstaller"
[ -e "$folder/Docs/licence.txt" ] && problem "the licence, which only version 1.0 installs, is still there: version 1.0 was not removed"
[ -f "$folder/Docs/readme.txt" ] || problem "version 2.0's readme is missing"
"$tool" info "$folder/uninstall.exe" >"$results/upgrade-log.txt" 2>&1
[ "$(grep -c 'terminator, flags 0x0002' "$results/upgrade-log.txt")" = 1 ] ||
  problem "the uninstaller's log does not hold exactly one complete installation (version 2.0's)"
grep -qF '"DejaVuSans.ttf" (font)' "$results/upgrade-log.txt" || problem "version 2.0's log does not record the font"
displayed=$(wine reg query "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product" /v DisplayVersion 2>/dev/null | tr -d '\r')
grep -q 'REG_SZ *2\.0$' <<<"$displayed" || problem "the registration does not show version 2.0: $displayed"
uninstall "version 2.0"
start_windows_again
check_as_before upgraded "install 1.0, install 2.0 over it, uninstall /S, restart"

echo "pictures, transcripts and the differences found: $results"
[ $fail = 0 ] && echo ok || echo FAIL
exit $fail
