#!/usr/bin/env bash
# What a package does to the system besides copying its files, by the real stub under Wine and by
# `vizodiz run` on a fresh simulated Windows 7 (32-bit, as the Wine prefix is). The package
# (tests/wine/programs/programs.json) installs
#   - a COM server with selfRegister (tests/wine/programs/com_server.c: registering it writes
#     HKCU\Software\Vizodiz Test Server with Registered and its own Path);
#   - DejaVu Sans (fonts-dejavu-core) into the Fonts folder;
#   - a REGEDIT4 script, selfRegister with registryScript, which regedit imports;
#   - a Windows Installer package built by wixl, run after the installation with /qn and waited
#     for (msiexec /i "path" /qn): it installs C:\Program Files\Vizodiz Test MSI\installed-by-msi.txt;
#   - a program run after the installation with arguments, waited for and then deleted
#     (tests/wine/programs/marker_program.c writes its command line and current folder into
#     marker.txt beside itself and exits with 3, which the installer does not care about).
# wizard_driver.exe walks the wizard under Wine as the default user. Then:
#   - under Wine: the server's key with its path, and after regsvr32 /u /s no key; the font file
#     byte for byte and its value "DejaVu Sans (TrueType)" = "DejaVuSans.ttf" under
#     HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts; the script's values; the MSI's
#     file; marker.txt with the command line and folder the installer gave; no program file;
#   - both sides: the exit code, the files of the installation folder and of the Fonts folder
#     the package installs, the registry values of the font and the script, and what was started:
#     the program's command line (from marker.txt under Wine, from the machine's events), msiexec
#     with the package, and the server registered (its registered path under Wine).
# The simulated machine runs none of these programs (it carries out regedit's import and records
# regsvr32's registration itself): what they leave under Wine (marker.txt, the MSI's file, the
# server's key) is checked there, and compared with the machine's events.
# Wine traps met here: regedit -s of a missing file and msiexec of a missing package end without a
# clear failure (the values and files are checked, not exit codes).
# Each comparison says what it compared; one that finds nothing to compare fails.
#   programs_compare.sh STATE WIN32_DIR VIZODIZ ARTIFACTS_DIR
set -u
state=$1
win32=$(cd "$2" && pwd)
tool=$3
artifacts=$4
here=$(cd "$(dirname "$0")" && pwd)
font_source=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
programs=$win32/programs
for f in "$programs/vizodiz_test_server.dll" "$programs/marker_program.exe" "$programs/test_package.msi"; do
  [ -f "$f" ] || { echo "FAIL: $f was not built (the MSI needs wixl, which scripts/setup.sh installs)"; exit 1; }
done
[ -f "$font_source" ] || { echo "FAIL: $font_source is missing (fonts-dejavu-core)"; exit 1; }
# shellcheck disable=SC1091
. "$state/env"
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
work=$(mktemp -d)
# shellcheck source=tests/wine/walk_common.sh
. "$here/walk_common.sh"
# Wine enters the host's fonts (found through fontconfig) in the font registration key itself, and
# takes such a value away again once a font of the same name lies in the Fonts folder: with it
# would go the value the installer wrote for DejaVu Sans. The Wine processes of this test see no
# host fonts (Wine's own come from its data folder).
printf '<?xml version="1.0"?>\n<fontconfig><cachedir>%s/fontconfig</cachedir></fontconfig>\n' "$work" >"$work/fonts.conf"
export FONTCONFIG_FILE=$work/fonts.conf
fail=0
problem() { echo "FAIL: $*"; fail=1; }

product='Programs Test'
folder_win="C:\\Program Files\\$product"
server_key='HKCU\Software\Vizodiz Test Server'
script_key='HKCU\Software\Vizodiz Test Script'
fonts_key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts'
font_value='DejaVu Sans (TrueType)'
msi_product='{69443473-1B59-4435-93E5-9576D02AECC4}'
msi_file_win='C:\Program Files\Vizodiz Test MSI\installed-by-msi.txt'
program_win="$folder_win\\marker_program.exe"
# How the installer starts the program: its quoted path, a space and its parameters.
program_command="\"$program_win\" first \"second argument\" /exit:3"
msi_arguments="/i \"$folder_win\\test_package.msi\" /qn"
server_win="$folder_win\\vizodiz_test_server.dll"
# The files the package leaves in its folder and in the Fonts folder (the program is deleted).
expected_files=("$folder_win\\settings.reg" "$folder_win\\test_package.msi" "$server_win" 'C:\Windows\Fonts\DejaVuSans.ttf')

# The package, staged with what it installs.
package=$work/package
mkdir -p "$package"
cp "$here/programs/programs.json" "$here/programs/settings.reg" "$programs/vizodiz_test_server.dll" \
   "$programs/marker_program.exe" "$programs/test_package.msi" "$package/"
cp "$font_source" "$package/DejaVuSans.ttf"
"$tool" build "$package/programs.json" -o "$work/setup.exe" --stub "$win32/vizodiz-stub.exe" >"$work/build.out" 2>&1 ||
  { cat "$work/build.out"; echo "FAIL: the package was not built"; exit 1; }

wine_c=$WINEPREFIX/drive_c
# What a run leaves in the prefix, which lives on between runs: taken away before this run and
# after it (the font and the installed MSI would otherwise stay for the other tests).
wine_undo() {
  wine msiexec /x "$msi_product" /qn >/dev/null 2>&1
  rm -rf "$(host_path "$wine_c" "$folder_win")" "$(host_path "$wine_c" 'C:\Program Files\Vizodiz Test MSI')"
  rm -f "$(host_path "$wine_c" 'C:\Windows\Fonts\DejaVuSans.ttf')"
  wine reg delete "$fonts_key" /v "$font_value" /f >/dev/null 2>&1
  for key in "$server_key" "$script_key"; do wine reg delete "$key" /f >/dev/null 2>&1; done
  wineserver -w
}
# shellcheck disable=SC2317 # called by the trap
cleanup() { wine_undo; walk_cleanup; }
trap cleanup EXIT

# Lines KEY<tab>NAME<tab>TYPE<tab>DATA of the font's value and the script's key.
registry_of_interest() {
  grep -iF -e "$(python3 "$here/registry_lines.py" query <<<"$fonts_key")"$'\t'"$font_value"$'\t' \
           -e "$(python3 "$here/registry_lines.py" query <<<"$script_key")" | LC_ALL=C sort
}
# The expected files of a side that are there, with their sizes.
present_files() {  # DRIVE_C
  local f p
  for f in "${expected_files[@]}"; do
    p=$(host_path "$1" "$f")
    [ -f "$p" ] && echo "$f $(stat -c %s "$p") bytes"
  done
}

# ---- Under Wine ----------------------------------------------------------------------------
wine_undo
# A key left by an earlier run would pass for this run's registration.
wine reg query "$server_key" >/dev/null 2>&1 && { echo "FAIL: $server_key could not be taken away"; exit 1; }
walk_set_look
walk_under_wine
wineserver -w
grep -qx 'exit code: 0' <(walk_normalise <"$work/wine.out") || problem "the stub did not end with exit code 0 under Wine"
[ "$walk_driver_status" = 0 ] || { problem "the driver ended with $walk_driver_status"; cat "$work/wine.err"; }

# The COM server: its key names the path the installer registered; regsvr32 /u takes it away.
server_path=$(wine reg query "$server_key" /v Path 2>/dev/null | tr -d '\r' | sed -n -E 's/^ +Path +REG_SZ +//p')
server_registered=$(wine reg query "$server_key" /v Registered 2>/dev/null | tr -d '\r' | sed -n -E 's/^ +Registered +REG_DWORD +//p')
echo "COM server under Wine: Registered=${server_registered:-none}, Path=${server_path:-none}"
[ "$server_registered" = 0x1 ] || problem "the COM server was not registered under Wine"
[ "${server_path,,}" = "${server_win,,}" ] || problem "the COM server registered from '$server_path', not '$server_win'"
wine regsvr32 /u /s "$server_win" >/dev/null 2>&1
wineserver -w
wine reg query "$server_key" >/dev/null 2>&1 && problem "regsvr32 /u left $server_key"

# The font: the file and its registry value.
wine_font=$(host_path "$wine_c" 'C:\Windows\Fonts\DejaVuSans.ttf')
cmp -s "$font_source" "$wine_font" || problem "the Fonts folder under Wine has no copy of DejaVuSans.ttf"
font_data=$(wine reg query "$fonts_key" /v "$font_value" 2>/dev/null | tr -d '\r' | grep -F "    $font_value    REG_SZ    ")
[ "${font_data##*    }" = DejaVuSans.ttf ] ||
  problem "no value \"$font_value\" = \"DejaVuSans.ttf\" under $fonts_key under Wine"

# The MSI's file.
cmp -s "$here/programs/installed-by-msi.txt" "$(host_path "$wine_c" "$msi_file_win")" ||
  problem "msiexec did not install $msi_file_win under Wine"

# The program: it ran with the command line and folder the installer gave, and was deleted.
marker=$(host_path "$wine_c" "$folder_win\\marker.txt")
if [ -f "$marker" ]; then
  tr -d '\r' <"$marker" >"$work/wine-marker.txt"
  grep -qxF "command line: $program_command" "$work/wine-marker.txt" ||
    { problem "the program was not started as: $program_command"; cat "$work/wine-marker.txt"; }
  grep -qixF "folder: $folder_win" "$work/wine-marker.txt" || problem "the program did not run in $folder_win"
else
  problem "the program left no marker.txt under Wine"
  : >"$work/wine-marker.txt"
fi
[ -e "$(host_path "$wine_c" "$program_win")" ] && problem "the program was not deleted after it ended under Wine"
# In the installer's order: the server is registered as it is installed, the program runs after.
{ [ -n "$server_path" ] && echo "server: $server_path"; cat "$work/wine-marker.txt"; } >"$work/wine-started.txt"

present_files "$wine_c" >"$work/wine-files.txt"
{ for key in "$fonts_key" "$script_key"; do
    if out=$(wine reg query "$key" /s 2>/dev/null); then echo "$out"; fi
  done; } | python3 "$here/registry_lines.py" query | registry_of_interest >"$work/wine-registry.txt"

# ---- On the simulated machine --------------------------------------------------------------
machine=$work/machine
walk_simulated
sim_c=$machine/drives/c
grep -qx 'exit code: 0' <(walk_normalise <"$work/sim.out") || problem "the installer did not end with exit code 0 on the simulated machine"
present_files "$sim_c" >"$work/sim-files.txt"
python3 "$here/registry_lines.py" regfile "$machine/registry.reg" "$fonts_key" "$script_key" |
  registry_of_interest >"$work/sim-registry.txt"
[ -e "$(host_path "$sim_c" "$program_win")" ] && problem "the program was not deleted after it ended on the simulated machine"

# What was started, registered, imported and announced on the machine, one line per event: its
# name and its fields NAME=VALUE.
python3 - "$machine/events.jsonl" >"$work/sim-events.txt" <<'PY'
import json, sys
for line in open(sys.argv[1], encoding="utf-8"):
    event = json.loads(line)
    name = event.get("event", "")
    if name in ("program_started", "program_not_started", "server_registered", "registry_imported") or \
            (name == "message_sent" and event.get("message") == 0x1D):  # WM_FONTCHANGE
        print(name + "".join(f"\t{k}={v}" for k, v in event.items() if k != "event"))
PY
# What the program and the server saw, as marker.txt and the server's key tell it under Wine.
python3 - "$machine/events.jsonl" "$program_win" >"$work/sim-started.txt" <<'PY'
import json, sys
for line in open(sys.argv[1], encoding="utf-8"):
    event = json.loads(line)
    if event.get("event") == "program_started" and event.get("program", "").lower() == sys.argv[2].lower():
        print("command line: " + event.get("command_line", ""))
        print("folder: " + event.get("folder", ""))
    if event.get("event") == "server_registered" and event.get("register"):
        print("server: " + event.get("path", ""))
PY
# The fonts the machine's font table holds.
python3 -c 'import json, sys; print("\n".join(json.load(open(sys.argv[1])).get("fonts", [])))' "$machine/machine.json" >"$work/sim-fonts.txt"

# ---- The comparisons -----------------------------------------------------------------------
mkdir -p "$artifacts"
compare() {  # WHAT WINE_FILE SIM_FILE: the two results, kept and diffed; an empty pair fails
  cp "$2" "$artifacts/wine-$1.txt"
  cp "$3" "$artifacts/sim-$1.txt"
  echo "$1: $(grep -c . "$2") under Wine, $(grep -c . "$3") simulated"
  [ -s "$2" ] || [ -s "$3" ] || problem "no $1 to compare"
  diff -u --label "wine $1" --label "simulated $1" "$2" "$3" || problem "the $1 differ"
}
cp "$work/wine.out" "$artifacts/wine-walk.txt"
cp "$work/sim.out" "$artifacts/sim-walk.txt"
cp "$work/sim-events.txt" "$artifacts/sim-events.txt"
cp "$work/sim-fonts.txt" "$artifacts/sim-fonts.txt"
compare files "$work/wine-files.txt" "$work/sim-files.txt"
# The program's command line and folder, and the server's path: the same on both sides.
compare started "$work/wine-started.txt" "$work/sim-started.txt"
[ "$(grep -c . "$work/sim-files.txt")" = "${#expected_files[@]}" ] || problem "the simulated machine lacks files the package installs"
compare registry "$work/wine-registry.txt" "$work/sim-registry.txt"
grep -qiF $'\t'"$font_value"$'\tREG_SZ\tDejaVuSans.ttf' "$work/sim-registry.txt" ||
  problem "the simulated registry has no value \"$font_value\" = \"DejaVuSans.ttf\""
[ "$(grep -c $'\t' "$work/sim-registry.txt")" = 4 ] || problem "the simulated registry lacks the font's value or the script's three values"

# What was started: the same under Wine (as the programs saw it) and on the machine (its events).
# An event matches when each FIELD=VALUE given is one of its fields (without regard to case).
event_with() {  # EVENT FIELD=VALUE...
  python3 - "$machine/events.jsonl" "$@" <<'PY'
import json, sys
wanted = [arg.split("=", 1) for arg in sys.argv[3:]]
for line in open(sys.argv[1], encoding="utf-8"):
    event = json.loads(line)
    if event.get("event") == sys.argv[2] and \
            all(str(event.get(field, "")).lower() == value.lower() for field, value in wanted):
        sys.exit(0)
sys.exit(1)
PY
}
# Under Wine each leaves its own trace: marker.txt, the MSI's file, the server's key.
wine_started=0
[ -s "$work/wine-marker.txt" ] && wine_started=$((wine_started + 1))
[ -f "$(host_path "$wine_c" "$msi_file_win")" ] && wine_started=$((wine_started + 1))
[ "$server_registered" = 0x1 ] && wine_started=$((wine_started + 1))
# On the machine: the program and msiexec waited for, the server registered by the system's
# regsvr32 (on Vista and later), the script imported by regedit, waited for too.
sim_started=0
system32='C:\Windows\system32'
for expected in "program_started|command_line=$program_command|waited=true" \
                "program_started|command_line=\"msiexec\" $msi_arguments|waited=true" \
                "program_started|command_line=\"$system32\\regsvr32\" /s \"$server_win\"|waited=true" \
                "server_registered|path=$server_win|register=true" \
                "program_started|command_line=\"regedit\" -s \"$folder_win\\settings.reg\"|waited=true" \
                "registry_imported|path=$folder_win\\settings.reg"; do
  IFS='|' read -r -a fields <<<"$expected"
  if event_with "${fields[@]}"; then sim_started=$((sim_started + 1))
  else problem "no event ${fields[*]}"; fi
done
# The font is in the machine's font table, and the change was announced to all windows.
grep -qixF 'C:\Windows\Fonts\DejaVuSans.ttf' "$work/sim-fonts.txt" || problem "DejaVuSans.ttf is not in the simulated machine's font table"
grep -q '^message_sent' "$work/sim-events.txt" || problem "the font change was not announced on the simulated machine"
echo "programs, server and script: $wine_started of 3 traces under Wine (program, MSI, server), $sim_started of 6 events simulated"

echo "transcripts, events and what was compared: $artifacts"
[ $fail = 0 ] && echo ok || echo FAIL
exit $fail
