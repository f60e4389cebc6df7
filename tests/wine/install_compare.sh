#!/usr/bin/env bash
# A whole installation by the real stub under Wine against the same installation on a
# simulated machine. The package has files in sub-folders, read-only and hidden files, stored
# file times (given in the manifest and taken from a source file), an empty file, a folder
# entry, a file outside the installation folder, an information text, a licence and an
# uninstaller with its texts. wizard_driver.exe walks the stub's wizard under Wine as the
# default user; `vizodiz run` installs the package on a fresh simulated Windows 7 (32-bit, as
# the Wine prefix is). Then both must agree on:
#   - the pages, with their texts and states, as in wizard_walk.sh (the progress and finish
#     pages included);
#   - the installed files and folders, and every file's bytes;
#   - what file_probe (built for Wine and for the simulated machine) reads through the platform
#     layer: the attributes of every file and the last-write times of those the package dates;
#   - the uninstall log, as `vizodiz info` shows it for each installed uninstaller.
# A picture of each page under Wine is kept as PNG in the artifacts folder, with both
# transcripts and both logs.
#   install_compare.sh STATE WIN32_DIR VIZODIZ FILE_PROBE_SIM ARTIFACTS_DIR
set -u
state=$1
win32=$2
tool=$3
probe_sim=$4
artifacts=$5
# shellcheck disable=SC1091
. "$state/env"
work=$(mktemp -d)
# shellcheck source=tests/wine/walk_common.sh
. "$(dirname "$0")/walk_common.sh"
trap walk_cleanup EXIT
fail=0
problem() { echo "FAIL: $*"; fail=1; }

product='Compare Tool'
src=$work/src
mkdir -p "$src/bin/lib" "$src/data/config" "$src/docs"
printf 'Compare Tool\r\n\r\nRead me first.\r\nThis file is installed read-only.\r\n' > "$src/docs/readme.txt"
printf 'Compare Tool licence\n\nUse it as you like.\n' > "$src/licence.txt"
head -c 70000 /dev/urandom > "$src/bin/tool.exe"            # several blocks of the data stream
printf 'helper data, dated by its source file\n' > "$src/bin/lib/helper.dat"
printf '[Compare]\r\nLevel=2\r\n' > "$src/data/config/settings.ini"
printf 'per-user state\n' > "$src/state.dat"
printf 'Changes in this version: none.\n' > "$src/docs/changes.txt"
: > "$src/data/empty.txt"
# The helper's source time, to 100 ns (FILETIME's unit), as `"times": "source"` takes it.
touch -d '2021-06-07 08:09:10.1234567 UTC' "$src/bin/lib/helper.dat"
cat > "$work/compare.json" <<'JSON'
{
  "product": "Compare Tool",
  "uninstaller": { "text": "MZ This text stands in for the uninstaller program.\r\n" },
  "compression": { "fileList": "stored" },
  "flags": ["folderEditable", "appendProductToBrowsedFolder", "registerUninstall"],
  "pageOrder": ["welcome", "information", "licence", "folder", "confirmation", "progress", "finish"],
  "strings": {
    "information": { "2": { "file": "src/docs/readme.txt" } },
    "licence": { "3": { "file": "src/licence.txt" } }
  },
  "files": [
    { "source": "src/bin/tool.exe", "path": "bin\\tool.exe",
      "times": { "creation": "2020-01-02T03:04:05Z", "lastAccess": "2022-02-03T04:05:06Z",
                 "lastWrite": "2023-11-14T08:30:15Z" } },
    { "source": "src/bin/lib/helper.dat", "path": "bin\\lib\\helper.dat", "times": "source" },
    { "source": "src/docs/readme.txt", "path": "docs\\readme.txt", "flags2": ["readOnly"] },
    { "source": "src/data/config/settings.ini", "path": "data\\config\\settings.ini",
      "flags2": ["readOnly", "hidden"] },
    { "source": "src/data/empty.txt", "path": "data\\empty.txt", "flags2": ["hidden"] },
    { "source": "src/docs/changes.txt", "path": "docs\\changes.txt" },
    { "path": "data\\logs\\", "flags": ["folderOnly"] },
    { "source": "src/state.dat", "destination": "appData", "path": "Compare Tool\\state.dat" },
    { "path": "uninstall.exe", "uninstaller": true }
  ]
}
JSON
"$tool" build "$work/compare.json" -o "$work/setup.exe" --stub "$win32/vizodiz-stub.exe" >"$work/build.out" 2>&1 ||
  { cat "$work/build.out"; echo "FAIL: the package was not built"; exit 1; }

# changes.txt gets a wrong checksum in the (uncompressed) file list: the installer asks about
# the data error over the progress page, which so stays on the screen long enough to be
# compared and pictured; the default user answers Yes and the file is kept as written.
python3 - "$work/setup.exe" "$("$tool" info "$work/setup.exe" | tr -d '\r' |
  sed -n '/"docs\\changes.txt"/,/checksum/s/.*checksum 0x\([0-9A-F]*\).*/\1/p')" <<'PY' || exit 1
import sys
path, checksum = sys.argv[1], int(sys.argv[2], 16)
data = bytearray(open(path, "rb").read())
old = checksum.to_bytes(4, "little")
if data.count(old) != 1:
    sys.exit("the checksum of changes.txt is not found once in the package")
at = data.find(old)
data[at:at + 4] = (checksum ^ 0x5A5A5A5A).to_bytes(4, "little")
open(path, "wb").write(data)
PY

# The installed files below the installation folder, and the one outside it.
names=('bin\tool.exe' 'bin\lib\helper.dat' 'docs\readme.txt' 'data\config\settings.ini' 'data\empty.txt'
       'docs\changes.txt' 'uninstall.exe')
dated=('bin\tool.exe' 'bin\lib\helper.dat')

# FILETIME of a UTC time given to date(1), to the 100 ns.
filetime() {
  local ns
  ns=$(date -u -d "$1" +%s%N) || return 1
  echo $(( ns / 100 + 116444736000000000 ))
}

# ---- Under Wine ----------------------------------------------------------------------------
wine_folder="$WINEPREFIX/drive_c/Program Files/$product"
wine_appdata_win=$(wine cmd /c echo '%APPDATA%' 2>/dev/null | tr -d '\r')
wine_appdata=$(winepath -u "$wine_appdata_win" 2>/dev/null)
[ -n "$wine_appdata" ] || { echo "FAIL: no application data folder under Wine"; exit 1; }
# A run before this one (the fixture's prefix lives on between runs) may have left its files.
rm -rf "$wine_folder" "${wine_appdata:?}/$product"
for root in HKLM HKCU; do
  wine reg delete "$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product" /f >/dev/null 2>&1
done

walk_set_look
walk_under_wine
(cd "$work" && wine "$win32/file_probe.exe" "C:\\Program Files\\$product" "${names[@]}") 2>"$work/probe.err" |
  tr -d '\r' >"$work/wine-probe.txt"
(cd "$work" && wine "$win32/file_probe.exe" "$wine_appdata_win\\$product" state.dat) 2>>"$work/probe.err" |
  tr -d '\r' >>"$work/wine-probe.txt"

# ---- On the simulated machine --------------------------------------------------------------
machine=$work/machine
walk_simulated
# Where the machine keeps the application data folder, from the destination `info` shows.
sim_appdata_win=$("$tool" info "$work/setup.exe" --machine "$machine" | tr -d '\r' |
  sed -n 's/.* ->  \(.*\)\\Compare Tool\\state\.dat$/\1/p' | head -n 1)
[ -n "$sim_appdata_win" ] || { "$tool" info "$work/setup.exe" --machine "$machine"; echo "FAIL: no destination of state.dat"; exit 1; }
sim_folder="$machine/drives/c/Program Files/$product"
sim_appdata="$machine/drives/c/$(sed -e 's/^[Cc]:\\//' -e 's/\\/\//g' <<<"$sim_appdata_win")"
"$probe_sim" "$machine" "C:\\Program Files\\$product" "${names[@]}" >"$work/sim-probe.txt" 2>"$work/probe-sim.err"
"$probe_sim" "$machine" "$sim_appdata_win\\$product" state.dat >>"$work/sim-probe.txt" 2>>"$work/probe-sim.err"

# ---- The pages -----------------------------------------------------------------------------
# What may honestly differ is taken out as in wizard_walk.sh (walk_normalise; the files that
# the simulated run's summary lists are compared below). Besides, for this package the progress
# page is printed on the simulated machine as it was shown, before the first file, and under
# Wine as it is behind the data error question, with the main window disabled by the question,
# the current file, the bar and the percentage of that moment. Those are checked on their own
# below; in the comparison the window's state and the three controls of the page that a
# question follows are left out.
normalise() {
  walk_normalise |
    awk '
      function flush(asked,  i, line) {
        for (i = 1; i <= n; ++i) {
          line = block[i]
          if (asked && line ~ /^    \| window /) sub(/ \(disabled\)$/, "", line)
          if (asked && match(line, /^    \|   (text 1008|progress 1009|text 1010) /)) line = substr(line, 1, RLENGTH) "<now>"
          print line
        }
        n = 0; held = 0
      }
      /^  screen:$/ { flush(0); held = 1; block[++n] = $0; next }
      held && /^    \| / { block[++n] = $0; next }
      held { flush($0 ~ /^  message box /) }
      { print }
      END { flush(0) }
    '
}
normalise <"$work/wine.out" >"$work/wine.txt"
normalise <"$work/sim.out" >"$work/sim.txt"
cp "$work/wine.txt" "$artifacts/wine-transcript.txt"
cp "$work/sim.txt" "$artifacts/sim-transcript.txt"
if [ "$walk_driver_status" != 0 ]; then
  problem "the driver ended with $walk_driver_status"
  cat "$work/wine.out" "$work/wine.err"
fi
echo "wine: $(grep -c '^  screen:$' "$work/wine.txt") pages, $(grep '^exit code' "$work/wine.txt")"
grep -qx 'exit code: 0' "$work/wine.txt" || problem "the stub did not end with exit code 0 under Wine"
for title in Welcome Information 'Licence Agreement' 'Installation Folder' 'Ready to Install' Installing; do
  grep -q "rich text 1046 \"$title\"" "$work/wine.txt" || problem "no page \"$title\" under Wine"
done
# The progress page behind the question about changes.txt, the sixth of nine entries: the bar
# and the percentage at the end of the fifth entry's range (5 * 100 / 9), and the file's
# destination shortened to about 30 characters.
for line in '    |   text 1008 "C:\Program Files\...\changes.txt"' '    |   progress 1009 55 of 0..100' \
            '    |   text 1010 "55%"'; do
  tr -d '\r' <"$work/wine.out" | grep -qxF -- "$line" || problem "the progress page under Wine lacks: $line"
done
diff -u --label wine --label simulated "$work/wine.txt" "$work/sim.txt" || problem "the walks differ"

# ---- The files -----------------------------------------------------------------------------
# Every file and folder below the installation folder (no temporary file may be left), and the
# bytes of each, with the package's own sources as the reference.
listing() { (cd "$1" && find . -mindepth 1 \( -type d -printf 'folder %P\n' \) -o -printf 'file %P\n' | LC_ALL=C sort); }
if [ -d "$wine_folder" ] && [ -d "$sim_folder" ]; then
  listing "$wine_folder" >"$work/wine-files.txt"
  listing "$sim_folder" >"$work/sim-files.txt"
  echo "files: $(grep -c '^file' "$work/sim-files.txt") below the installation folder"
  diff -u --label wine --label simulated "$work/wine-files.txt" "$work/sim-files.txt" || problem "the installed files differ"
  grep -qx 'folder data/logs' "$work/sim-files.txt" || problem "the folder entry made no folder"
  for name in "${names[@]}"; do
    rel=${name//\\//}
    if [ "$name" = uninstall.exe ]; then
      # The uninstaller's log names state.dat's folder absolutely (see the log below), so the
      # two files are the same only up to the installed files' record: the image and the texts.
      at=$("$tool" info "$sim_folder/$rel" | sed -n 's/^record at offset \([0-9]*\): type 4661,.*/\1/p')
      [ -n "$at" ] && cmp -s -n "$at" "$wine_folder/$rel" "$sim_folder/$rel" ||
        problem "the uninstaller's image and texts differ between Wine and the simulated machine"
      continue
    fi
    cmp -s "$wine_folder/$rel" "$sim_folder/$rel" || problem "$name differs between Wine and the simulated machine"
    cmp -s "$src/$rel" "$wine_folder/$rel" || problem "$name under Wine is not its source"
  done
else
  problem "no installation folder (Wine: $([ -d "$wine_folder" ] && echo yes || echo no), simulated: $([ -d "$sim_folder" ] && echo yes || echo no))"
fi
cmp -s "$wine_appdata/$product/state.dat" "$src/state.dat" || problem "state.dat under Wine is not its source"
cmp -s "$sim_appdata/$product/state.dat" "$src/state.dat" || problem "state.dat on the simulated machine is not its source"

# ---- Attributes and file times ---------------------------------------------------------------
# Last-write times are compared only where the package stores them; the others are the time
# of the installation.
undated() {
  local line keep name
  while IFS= read -r line; do
    keep=0
    for name in "${dated[@]}"; do [ "${line%%: *}" = "$name" ] && keep=1; done
    [ $keep = 1 ] && echo "$line" || echo "${line%%, last write *}"
  done
}
undated <"$work/wine-probe.txt" >"$work/wine-attributes.txt"
undated <"$work/sim-probe.txt" >"$work/sim-attributes.txt"
cp "$work/wine-attributes.txt" "$artifacts/wine-attributes.txt"
cp "$work/sim-attributes.txt" "$artifacts/sim-attributes.txt"
cat "$work/wine-attributes.txt"
diff -u --label wine --label simulated "$work/wine-attributes.txt" "$work/sim-attributes.txt" ||
  { problem "attributes or file times differ"; cat "$work/probe.err" "$work/probe-sim.err"; }
# What the package asks for, read back under Wine.
expect_attr() {  # NAME MASK VALUE
  local a
  a=$(sed -n "s/^$(sed 's/\\/\\\\/g' <<<"$1"): attributes \(0x[0-9A-F]*\).*/\1/p" "$work/wine-attributes.txt")
  [ -n "$a" ] && [ $(( a & $2 )) = $(( $3 )) ] || problem "$1 has attributes ${a:-none} under Wine, not $3 in $2"
}
expect_attr 'bin\tool.exe' 0x3 0
expect_attr 'docs\readme.txt' 0x3 0x1
expect_attr 'data\config\settings.ini' 0x3 0x3
expect_attr 'data\empty.txt' 0x3 0x2
grep -qx "bin\\\\tool.exe: attributes 0x[0-9A-F]*, last write $(filetime '2023-11-14 08:30:15 UTC')" "$work/wine-attributes.txt" ||
  problem "tool.exe does not have the manifest's last-write time under Wine"
grep -qx "bin\\\\lib\\\\helper.dat: attributes 0x[0-9A-F]*, last write $(filetime '2021-06-07 08:09:10.1234567 UTC')" \
  "$work/wine-attributes.txt" || problem "helper.dat does not have its source's last-write time under Wine"

# ---- The uninstall log ---------------------------------------------------------------------
"$tool" info "$wine_folder/uninstall.exe" >"$work/wine-log.out" 2>&1 || problem "vizodiz info refused the uninstaller from Wine"
"$tool" info "$sim_folder/uninstall.exe" >"$work/sim-log.out" 2>&1 || problem "vizodiz info refused the simulated uninstaller"
# The log names the file outside the installation folder by its absolute folder, which lies in
# the user's profile: Wine's user and profile folder are not the simulated machine's. Both
# become <AppData>. The first line names the uninstaller's path on the host.
log_normalise() {  # APPDATA_FOLDER
  local escaped
  escaped=$(sed -e 's/[][\\.*^$/]/\\&/g' <<<"$1")
  tr -d '\r' | sed -e "s/$escaped/<AppData>/Ig" -e '1{/uninstall\.exe/d}'
}
log_normalise "$wine_appdata_win" <"$work/wine-log.out" >"$work/wine-log.txt"
log_normalise "$sim_appdata_win" <"$work/sim-log.out" >"$work/sim-log.txt"
cp "$work/wine-log.txt" "$artifacts/wine-uninstall-log.txt"
cp "$work/sim-log.txt" "$artifacts/sim-uninstall-log.txt"
grep -q '<AppData>' "$work/sim-log.txt" || problem "the log does not name state.dat's folder"
grep -q 'the log is complete' "$work/sim-log.txt" || problem "the simulated log is not complete"
diff -u --label wine --label simulated "$work/wine-log.txt" "$work/sim-log.txt" || problem "the uninstall logs differ"

echo "pictures, transcripts, attributes and logs: $artifacts"
[ $fail = 0 ] && echo ok || echo FAIL
exit $fail
