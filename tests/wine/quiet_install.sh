#!/usr/bin/env bash
# The demo package (docs/examples/demo.json) installed by the real stub under Wine in quiet mode,
# with no X display at all: the Wine server is ended first, so that the session the stub starts
# has no display either, and DISPLAY is unset. Then:
#   - the run ends with exit code 0, in the folder /D= gives (last on the line, with blanks);
#   - every file is in place with its source's bytes (the edited ones with their edits), the font
#     in the Fonts folder, the registry values and INI entries are there;
#   - the log of /LOG= has one line per file, shortcut, INI and registry entry and ends with the
#     exit code, and its file, INI and registry lines are those `vizodiz run` writes for the same
#     command line on a simulated Windows 7;
#   - a second run with a folder standing where a file goes ends with that failure's status as
#     its exit code (22), and says so in its log.
# The Wine server is ended again at the end, so that later tests start one with their display.
#   quiet_install.sh STATE WIN32_DIR VIZODIZ
set -u
state=$1
win32=$(cd "$2" && pwd)
tool=$3
here=$(cd "$(dirname "$0")" && pwd)
manifest=$here/../../docs/examples/demo.json
docs=$here/../../docs/examples/complete
# shellcheck disable=SC1091
. "$state/env"
# Wine's shell link object starts winemenubuilder for every link it saves, which would write
# menu entries into the host's home folder.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
work=$(mktemp -d)
fail=0
problem() { echo "FAIL: $*"; fail=1; }

folder_win='C:\Program Files\Quiet Example'
wine_c=$WINEPREFIX/drive_c
folder="$wine_c/Program Files/Quiet Example"
font=$wine_c/windows/Fonts/DejaVuSans.ttf
log_win='C:\quiet-install.log'
log=$wine_c/quiet-install.log
registry_keys=('HKLM\Software\Example' 'HKCU\Software\Example'
               'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Example Tool')
clean() {
  rm -rf "$folder" "$font" "$log" "$wine_c/windows/example.ini"
  find "$wine_c/users" -path '*Example Tool*' -name '*.lnk' -delete 2>/dev/null
  for key in "${registry_keys[@]}"; do wine reg delete "$key" /f >/dev/null 2>&1; done
  wineserver -k 2>/dev/null
  wineserver -w
}
# shellcheck disable=SC2317 # called by the trap
finish() { clean; rm -rf "$work"; }
trap finish EXIT

"$tool" build "$manifest" -o "$work/setup.exe" --stub "$win32/vizodiz-stub.exe" >"$work/build.out" 2>&1 ||
  { cat "$work/build.out"; echo "FAIL: the demo package was not built"; exit 1; }

# /D= last and unquoted: the folder runs to the end of the line. Given as words, each argument
# reaches the command line as it is (one with a blank would be quoted whole, and the installer
# stops at a token that is not an option).
folder_words=('/D=C:\Program' 'Files\Quiet' 'Example')

# The stub without any display: a fresh Wine server, no DISPLAY.
quiet_run() {  # ARGUMENTS...: the exit code of the stub
  wineserver -k 2>/dev/null
  wineserver -w
  (cd "$work" && env -u DISPLAY timeout 120 wine "$work/setup.exe" "$@" >"$work/run.out" 2>"$work/run.err")
}

# ---- A quiet installation ---------------------------------------------------------------------
clean
quiet_run /Q "/LOG=$log_win" "${folder_words[@]}"
status=$?
echo "quiet run under Wine without a display: exit code $status"
# What Wine says when a program of the session asks for a window: there is no display to give one.
grep -m 1 'no driver could be loaded' "$work/run.err"
[ $status = 0 ] || { problem "the quiet run ended with $status"; cat "$work/run.err"; }
[ -f "$log" ] || problem "no log at $log_win"

expect_file() {  # INSTALLED EXPECTED-BYTES-FILE
  cmp -s "$1" "$2" || problem "${1#"$wine_c"/} is not what the package holds"
}
expect_file "$folder/ExampleTool.exe" "$docs/program.txt"
expect_file "$folder/Docs/readme.txt" "$docs/readme.txt"
{ cat "$docs/licence.txt"; printf '\r\nInstalled in %s.' "$folder_win"; } >"$work/expected-licence.txt"
expect_file "$folder/Docs/licence.txt" "$work/expected-licence.txt"
sed 's/^Option=1$/Option=2/' "$docs/settings.ini" >"$work/expected-settings.ini"
expect_file "$folder/Data/settings.ini" "$work/expected-settings.ini"
expect_file "$font" /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
[ -s "$folder/uninstall.exe" ] || problem "no uninstaller"
grep -qxF "Data=$folder_win\\Data" <(tr -d '\r' <"$folder/Data/paths.ini") || problem "paths.ini lacks the data folder"
version=$(wine reg query 'HKLM\Software\Example\Tool' /v Version 2>/dev/null | tr -d '\r' | sed -n -E 's/^ +Version +REG_SZ +//p')
[ "$version" = 1.0 ] || problem "the registry value Version is \"$version\", not 1.0"
remembered=$(wine reg query 'HKLM\Software\Example\Tool' /v InstallDir 2>/dev/null | tr -d '\r' |
  sed -n -E 's/^ +InstallDir +REG_SZ +//p')
[ "$remembered" = "$folder_win" ] || problem "the remembered folder is \"$remembered\", not the one /D= gave"
links=$(find "$wine_c/users" -path '*Example Tool*' -name '*.lnk' | wc -l)
[ "$links" = 3 ] || problem "$links shortcuts, not 3"

# The log: its lines, and the same log from the simulated machine. The document the demo opens at
# the end cannot be opened without a display under Wine; that line is left out of the comparison.
tr -d '\r' <"$log" >"$work/wine-log.txt"
cat "$work/wine-log.txt"
tail -n 1 "$work/wine-log.txt" | grep -qx 'exit code 0 (success)' || problem "the log does not end with exit code 0"
for name in 'ExampleTool.exe' 'Docs\readme.txt' 'Docs\licence.txt' 'Data\settings.ini' 'uninstall.exe'; do
  grep -qixF "file $folder_win\\$name: created" "$work/wine-log.txt" || problem "the log lacks the file $name"
done
[ "$(grep -c '^shortcut .*: created$' "$work/wine-log.txt")" = 3 ] || problem "the log does not name 3 shortcuts"
machine=$work/machine
"$tool" machine new "$machine" --windows 7 >/dev/null || problem "no simulated machine"
"$tool" run "$work/setup.exe" --machine "$machine" -- /Q "/LOG=$log_win" "${folder_words[@]}" >"$work/sim.out" 2>&1
sim_status=$?
[ $sim_status = 0 ] || { problem "the simulated run ended with $sim_status"; cat "$work/sim.out"; }
# Wine and the simulated machine spell the Windows folder in their own case.
actions() { grep -E '^(file|ini|registry) ' "$1" | tr '[:upper:]' '[:lower:]'; }
actions "$work/wine-log.txt" >"$work/wine-actions.txt"
tr -d '\r' <"$machine/drives/c/quiet-install.log" >"$work/sim-log.txt"
actions "$work/sim-log.txt" >"$work/sim-actions.txt"
[ -s "$work/wine-actions.txt" ] || problem "no actions in the log under Wine"
diff -u --label wine --label simulated "$work/wine-actions.txt" "$work/sim-actions.txt" ||
  problem "the logs under Wine and on the simulated machine differ"

# ---- A quiet installation that fails ----------------------------------------------------------
clean
mkdir -p "$folder/Docs/readme.txt"
quiet_run /Q "/LOG=$log_win" "${folder_words[@]}"
status=$?
echo "quiet run with a folder in the way of a file: exit code $status"
[ $status = 22 ] || problem "the failed run ended with $status, not 22"
tr -d '\r' <"$log" >"$work/wine-failure-log.txt"
grep -qixF "file $folder_win\\Docs\\readme.txt: not installed" "$work/wine-failure-log.txt" ||
  problem "the log of the failure does not name readme.txt"
tail -n 1 "$work/wine-failure-log.txt" | grep -qx 'exit code 22' || problem "the log of the failure does not end with exit code 22"
[ -e "$folder/ExampleTool.exe" ] || problem "the file before the failure is not there"
[ -e "$folder/Docs/licence.txt" ] && problem "a file after the failure was installed"

[ $fail = 0 ] && echo ok || echo FAIL
exit $fail
