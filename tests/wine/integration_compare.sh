#!/usr/bin/env bash
# What the demo package (docs/examples/demo.json) leaves in the system besides its files, made
# by the real stub under Wine and by `vizodiz run` on a fresh simulated Windows 7 (32-bit, as
# the Wine prefix is). wizard_driver.exe walks the stub's wizard under Wine as the default user.
# Then both must agree on:
#   - the walk through the wizard, as in wizard_walk.sh, and the exit code 0;
#   - the registry: the package's own keys, the remembered installation folder and the uninstall
#     registration, from `wine reg query /s` and from the machine's registry.reg;
#   - the INI files the package writes, byte for byte;
#   - the shortcuts: where each lies, and what lnkinfo reads from it (target, working folder,
#     arguments, icon), with the icon index and the show command read from the link's header;
#   - the files the package edits, byte for byte, and against the bytes the edits must give;
#   - the uninstall log, as `vizodiz info` shows it for each installed uninstaller;
#   - the font it installs (DejaVu Sans) in the Fonts folder, byte for byte (its registry value is
#     compared by programs_compare.sh);
#   - the readme it opens when the installer ends: the same file, opened through the association
#     of .txt files (under Wine the marker program of tests/wine/programs stands in for the text
#     editor and writes down the command line it was given).
# The user's profile folder (C:\users\root under Wine, C:\Users\User on the machine) is
# <Profile> on both sides. Each comparison says what it compared; one that finds nothing to
# compare fails. The normalised results stay in the artifacts folder with pictures of the pages.
#   integration_compare.sh STATE WIN32_DIR VIZODIZ ARTIFACTS_DIR
set -u
state=$1
win32=$(cd "$2" && pwd)
tool=$3
artifacts=$4
here=$(cd "$(dirname "$0")" && pwd)
command -v lnkinfo >/dev/null || { echo "FAIL: lnkinfo (liblnk-utils) is needed to read the shortcuts"; exit 1; }
manifest=$here/../../docs/examples/demo.json
# shellcheck disable=SC1091
. "$state/env"
# Wine's shell link object starts winemenubuilder for every link it saves, which would write
# menu entries into the host's home folder.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
work=$(mktemp -d)
# shellcheck source=tests/wine/walk_common.sh
. "$here/walk_common.sh"
# A fresh Wine prefix has no program for .txt files: for this run they are opened by the marker
# program, which writes the command line it was given into marker.txt beside itself. The
# association and the font the demo installs are taken away again at the end.
opener=$work/opener
text_class='HKCR\VizodizTestText'
font_win='C:\Windows\Fonts\DejaVuSans.ttf'
txt_was_associated=0
txt_class=$(wine reg query 'HKCR\.txt' /ve 2>/dev/null | tr -d '\r' | sed -n -E 's/^ +\(Default\) +REG_SZ +//p')
[ -n "$txt_class" ] && [ "$txt_class" != VizodizTestText ] && txt_was_associated=1
demo_undo() {
  [ $txt_was_associated = 1 ] || wine reg delete 'HKCR\.txt' /f >/dev/null 2>&1
  wine reg delete "$text_class" /f >/dev/null 2>&1
  rm -f "$(host_path "$WINEPREFIX/drive_c" "$font_win")"
}
# shellcheck disable=SC2317 # called by the trap
cleanup() { demo_undo; walk_cleanup; }
trap cleanup EXIT
fail=0
problem() { echo "FAIL: $*"; fail=1; }

product='Example Tool'
folder_win="C:\\Program Files\\$product"
"$tool" build "$manifest" -o "$work/setup.exe" --stub "$win32/vizodiz-stub.exe" >"$work/build.out" 2>&1 ||
  { cat "$work/build.out"; echo "FAIL: the demo package was not built"; exit 1; }

# What the demo writes, by its manifest: the registry keys it writes, the one the installation
# folder is remembered in and the uninstall registration (HKEY_CURRENT_USER on the NT family,
# HKEY_LOCAL_MACHINE when it is asked for); its INI files; the files it edits with the bytes
# they must hold afterwards; and how many shortcuts it asks for.
registration='Software\Microsoft\Windows\CurrentVersion\Uninstall\Example Tool'
registry_keys=('HKLM\Software\Example' 'HKCU\Software\Example' "HKLM\\$registration" "HKCU\\$registration")
ini_files=('C:\Windows\example.ini' "$folder_win\\Data\\paths.ini")
edited_files=('Docs\licence.txt' 'Data\settings.ini')
docs=$here/../../docs/examples/complete
{ cat "$docs/licence.txt"; printf '\r\nInstalled in %s.' "$folder_win"; } >"$work/expected-licence.txt"
sed 's/^Option=1$/Option=2/' "$docs/settings.ini" >"$work/expected-settings.ini"
expected_edits=("$work/expected-licence.txt" "$work/expected-settings.ini")
shortcuts_asked=3

# `reg query /s` names the key it is asked for only when that key holds values; the keys asked
# for are left out as keys on both sides (their values and subkeys stay).
without_queried_keys() {
  local key queried=()
  for key in "${registry_keys[@]}"; do
    queried+=("$(python3 "$here/registry_lines.py" query <<<"$key")")
  done
  grep -vxF -f <(printf '%s\n' "${queried[@]}")
}
# The side's user profile folder becomes <Profile>; the rest of a text stays as it is.
profile_normalise() {  # PROFILE
  local escaped
  escaped=$(sed -e 's/[][\\.*^$/]/\\&/g' <<<"$1")
  sed -e "s/$escaped/<Profile>/Ig"
}

# ---- Under Wine ----------------------------------------------------------------------------
wine_c=$WINEPREFIX/drive_c
wine_profile=$(wine cmd /c echo '%USERPROFILE%' 2>/dev/null | tr -d '\r')
if [ -z "$wine_profile" ] || [ "$wine_profile" = '%USERPROFILE%' ]; then echo "FAIL: no user profile under Wine"; exit 1; fi
# A run before this one (the fixture's prefix lives on between runs) may have left its traces.
rm -rf "$(host_path "$wine_c" "$folder_win")"
for f in "${ini_files[@]}"; do rm -f "$(host_path "$wine_c" "$f")"; done
for key in "${registry_keys[@]}"; do wine reg delete "$key" /f >/dev/null 2>&1; done
find "$wine_c/users" "$wine_c/ProgramData" -name '*.lnk' -path "*$product*" -delete 2>/dev/null
demo_undo
touch -d '1 minute ago' "$work/before-wine"
mkdir -p "$opener"
cp "$win32/programs/marker_program.exe" "$opener/" || { echo "FAIL: the marker program was not built"; exit 1; }
if [ $txt_was_associated = 0 ]; then
  wine reg add 'HKCR\.txt' /ve /d VizodizTestText /f >/dev/null 2>&1
  wine reg add "$text_class\shell\open\command" /ve /d "\"$(winepath -w "$opener/marker_program.exe")\" \"%1\"" /f >/dev/null 2>&1
fi

walk_set_look
walk_under_wine
wineserver -w

wine_lnk=()
while IFS= read -r -d '' f; do wine_lnk+=("$f"); done < <(find "$wine_c/users" "$wine_c/ProgramData" -name '*.lnk' \
  -newer "$work/before-wine" -print0 2>/dev/null | LC_ALL=C sort -z)
for key in "${registry_keys[@]}"; do
  # reg prints its refusal of a key that is not there on the standard output.
  if out=$(wine reg query "$key" /s 2>/dev/null); then echo "$out"; fi
done | python3 "$here/registry_lines.py" query | profile_normalise "$wine_profile" | without_queried_keys |
  LC_ALL=C sort >"$work/wine-registry.txt"

# ---- On the simulated machine --------------------------------------------------------------
machine=$work/machine
walk_simulated
sim_c=$machine/drives/c
sim_user=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1])).get("user", "User"))' "$machine/machine.json")
sim_profile="C:\\Users\\$sim_user"
sim_lnk=()
while IFS= read -r -d '' f; do sim_lnk+=("$f"); done < <(find "$sim_c" -name '*.lnk' -print0 | LC_ALL=C sort -z)
python3 "$here/registry_lines.py" regfile "$machine/registry.reg" "${registry_keys[@]}" |
  profile_normalise "$sim_profile" | without_queried_keys | LC_ALL=C sort >"$work/sim-registry.txt"

mkdir -p "$artifacts"
compare() {  # WHAT WINE_FILE SIM_FILE: the two normalised results, kept and diffed
  cp "$2" "$artifacts/wine-$1.txt"
  cp "$3" "$artifacts/sim-$1.txt"
  diff -u --label "wine $1" --label "simulated $1" "$2" "$3" || problem "the $1 differ"
}

# ---- The walk ------------------------------------------------------------------------------
# The progress page of this small package may pass too fast under Wine for the driver to see
# it settle; it is left out on both sides (install_compare.sh compares it).
without_progress_page() {
  walk_normalise |
    awk '
      function flush() { if (!installing) printf "%s", block; block = ""; held = 0; installing = 0 }
      /^  screen:$/ { flush(); held = 1; block = $0 "\n"; next }
      held && /^    \| / { block = block $0 "\n"; if ($0 ~ /rich text 1046 "Installing"/) installing = 1; next }
      held { flush() }
      { print }
      END { flush() }'
}
without_progress_page <"$work/wine.out" >"$work/wine-walk.txt"
without_progress_page <"$work/sim.out" >"$work/sim-walk.txt"
[ "$walk_driver_status" = 0 ] || { problem "the driver ended with $walk_driver_status"; cat "$work/wine.err"; }
echo "walk: $(grep -c '^  screen:$' "$work/wine-walk.txt") pages under Wine, $(grep -c '^  screen:$' "$work/sim-walk.txt") simulated"
grep -qx 'exit code: 0' "$work/wine-walk.txt" || problem "the stub did not end with exit code 0 under Wine"
grep -qx 'exit code: 0' "$work/sim-walk.txt" || problem "the installer did not end with exit code 0 on the simulated machine"
compare walks "$work/wine-walk.txt" "$work/sim-walk.txt"

# ---- The registry --------------------------------------------------------------------------
echo "registry: $(grep -c $'\t' "$work/sim-registry.txt") values in $(grep -vc $'\t' "$work/sim-registry.txt") keys simulated," \
  "$(grep -c $'\t' "$work/wine-registry.txt") values in $(grep -vc $'\t' "$work/wine-registry.txt") keys under Wine"
compare registry "$work/wine-registry.txt" "$work/sim-registry.txt"
# What the demo's lists must leave, whatever both sides agree on: the text, DWORD and binary
# values, the first of two writes of the same value where the second only writes an absent
# one, the remembered folder, and the registration with the uninstaller's path; a value and a
# key the list deletes after writing them are gone.
tool_key_hklm='hkey_local_machine\software\example\tool'
tool_key_hkcu='hkey_current_user\software\example\tool'
for line in "$tool_key_hklm"$'\tVersion\tREG_SZ\t1.0' "$tool_key_hklm"$'\tRuns\tREG_DWORD\t0x00000003' \
            "$tool_key_hklm"$'\tSignature\tREG_BINARY\t0A1B2C' "$tool_key_hklm"$'\tInstallDir\tREG_SZ\t'"$folder_win" \
            "$tool_key_hkcu"$'\tTheme\tREG_SZ\tclassic'; do
  grep -qxF -- "$line" "$work/sim-registry.txt" || problem "the simulated registry lacks: $line"
done
grep -qiF $'uninstall\\example tool\tDisplayName\tREG_SZ\tExample Tool' "$work/sim-registry.txt" ||
  problem "the simulated registry has no uninstall registration with the product's name"
grep -qiF $'uninstall\\example tool\tUninstallString\tREG_SZ\t"'"$folder_win"$'\\uninstall.exe"' "$work/sim-registry.txt" ||
  problem "the simulated registration has no UninstallString with the uninstaller's quoted path"
grep -qF $'\tObsolete\t' "$work/sim-registry.txt" && problem "the value Obsolete, which the registry list deletes, is still there"
grep -qF "$tool_key_hkcu\\cache" "$work/sim-registry.txt" && problem "the key Cache, which the registry list deletes, is still there"

# ---- The INI files -------------------------------------------------------------------------
: >"$work/wine-ini.txt"
: >"$work/sim-ini.txt"
found=0
for f in "${ini_files[@]}"; do
  for side in wine sim; do
    c=$wine_c; [ $side = sim ] && c=$sim_c
    p=$(host_path "$c" "$f")
    if [ -f "$p" ]; then
      { echo "== $f"; od -An -c "$p"; } >>"$work/$side-ini.txt"
      [ $side = sim ] && found=$((found + 1))
    else
      echo "== $f: none" >>"$work/$side-ini.txt"
    fi
  done
done
echo "INI files: $found of ${#ini_files[@]} written on the simulated machine"
[ "$found" = "${#ini_files[@]}" ] || problem "the simulated machine lacks INI files the package writes"
compare ini-files "$work/wine-ini.txt" "$work/sim-ini.txt"

# ---- The shortcuts -------------------------------------------------------------------------
# One block per shortcut: its Windows path, what lnkinfo reads (the times and sizes it reads
# are the target's and the moment's), and from the header the icon index (offset 0x38) and the
# show command (0x3C), which lnkinfo and Wine's reader misreport.
shortcut_blocks() {  # DRIVE_C PROFILE FILES...
  local c=$1 profile=$2 f rel
  shift 2
  for f in "$@"; do
    rel=${f#"$c"/}
    echo "== C:\\${rel//\//\\}"
    lnkinfo "$f" 2>&1 | tr -d '\r' | sed -n -E 's/^\s*(Local path|Network path|Relative path|Working directory|Command line arguments|Icon location|Description|Environment variables location)\s*: /  \1: /p'
    echo "  icon index: $(od -An -t d4 -j $((0x38)) -N 4 "$f" | tr -d ' ')"
    echo "  show command: $(od -An -t d4 -j $((0x3C)) -N 4 "$f" | tr -d ' ')"
  done | profile_normalise "$profile" | sed -E 's/^== C:\\(users|Users)\\/== C:\\Users\\/'
}
shortcut_blocks "$wine_c" "$wine_profile" "${wine_lnk[@]}" >"$work/wine-shortcuts.txt"
shortcut_blocks "$sim_c" "$sim_profile" "${sim_lnk[@]}" >"$work/sim-shortcuts.txt"
echo "shortcuts: ${#sim_lnk[@]} simulated, ${#wine_lnk[@]} under Wine, $shortcuts_asked asked for"
[ "${#sim_lnk[@]}" = "$shortcuts_asked" ] || problem "the simulated machine has ${#sim_lnk[@]} shortcuts, not $shortcuts_asked"
[ "${#wine_lnk[@]}" = "$shortcuts_asked" ] || problem "Wine has ${#wine_lnk[@]} new shortcuts, not $shortcuts_asked"
compare shortcuts "$work/wine-shortcuts.txt" "$work/sim-shortcuts.txt"
# The show commands the demo asks for: normal (1) in the Start menu, maximised (3) on the
# desktop, minimised and inactive (7) for the licence.
for expect in 'Programs\Example Tool\Example Tool.lnk:1' 'Desktop\Example Tool.lnk:3' 'Programs\Example Tool\Licence.lnk:7'; do
  awk -v name="${expect%:*}" -v show="${expect##*:}" '
    /^== / { here = substr($0, length($0) - length(name) + 1) == name }
    here && $0 == "  show command: " show { found = 1 }
    END { exit !found }' "$work/sim-shortcuts.txt" || problem "no shortcut ...\\${expect%:*} with show command ${expect##*:} simulated"
done

# ---- The edited files ----------------------------------------------------------------------
checked=0
for i in "${!edited_files[@]}"; do
  name=${edited_files[$i]}
  w=$(host_path "$wine_c" "$folder_win\\$name")
  s=$(host_path "$sim_c" "$folder_win\\$name")
  if [ ! -f "$w" ] || [ ! -f "$s" ]; then
    problem "$name is missing (Wine: $([ -f "$w" ] && echo yes || echo no), simulated: $([ -f "$s" ] && echo yes || echo no))"
    continue
  fi
  checked=$((checked + 1))
  cp "$w" "$artifacts/wine-$(basename "$s")"
  cp "$s" "$artifacts/sim-$(basename "$s")"
  cmp -s "$w" "$s" || { problem "$name differs between Wine and the simulated machine";
                        diff -u --label wine --label simulated <(od -An -c "$w") <(od -An -c "$s"); }
  cmp -s "$s" "${expected_edits[$i]}" || { problem "$name is not as the edits make it";
                                          diff -u --label expected --label simulated <(od -An -c "${expected_edits[$i]}") <(od -An -c "$s"); }
done
echo "edited files: $checked of ${#edited_files[@]} compared"

# ---- The uninstall log ---------------------------------------------------------------------
uninstaller=$folder_win\\uninstall.exe
# Wine's Windows folder, C:\windows, is spelt C:\Windows on both sides.
log_lines() {  # DRIVE_C PROFILE: the log without its first line, which names the host's path
  "$tool" info "$(host_path "$1" "$uninstaller")" 2>&1 | tr -d '\r' | sed '1{/uninstall\.exe/d}' | profile_normalise "$2" |
    sed 's/"C:\\windows\\/"C:\\Windows\\/g'
}
log_lines "$wine_c" "$wine_profile" >"$work/wine-log.txt"
log_lines "$sim_c" "$sim_profile" >"$work/sim-log.txt"
echo "uninstall log: $(grep -c '^record at offset' "$work/sim-log.txt") records simulated"
grep -q 'type 4661' "$work/sim-log.txt" || problem "the simulated log has no installed files"
grep -q 'type 4662' "$work/sim-log.txt" || problem "the simulated log has no shortcuts"
grep -q 'the log is complete' "$work/sim-log.txt" || problem "the simulated log is not complete"
compare uninstall-logs "$work/wine-log.txt" "$work/sim-log.txt"

# ---- The font --------------------------------------------------------------------------------
font_source=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
fonts_checked=0
for side in wine sim; do
  c=$wine_c; [ $side = sim ] && c=$sim_c
  if cmp -s "$font_source" "$(host_path "$c" "$font_win")"; then fonts_checked=$((fonts_checked + 1))
  else problem "the $side side has no copy of DejaVuSans.ttf in its Fonts folder"; fi
done
echo "fonts: $fonts_checked of 2 sides hold DejaVuSans.ttf"

# ---- The readme opened at the end ------------------------------------------------------------
# Each side's opened file as a host path: under Wine the marker program's argument (a short path
# name, as the installer passes it), on the machine its document_opened event.
readme=$(realpath "$(host_path "$wine_c" "$folder_win\\Docs\\readme.txt")")
opened_documents=0
if [ $txt_was_associated = 1 ]; then
  echo "readme: Wine's prefix has its own program for .txt files; not compared under Wine"
elif [ -f "$opener/marker.txt" ]; then
  cp "$opener/marker.txt" "$artifacts/wine-opened.txt"
  wine_opened=$(tr -d '\r' <"$opener/marker.txt" | sed -n -E 's/^command line: "[^"]*" "?([^"]*)"?$/\1/p')
  if [ -n "$wine_opened" ] && [ "$(realpath "$(winepath -u "$wine_opened" 2>/dev/null)" 2>/dev/null)" = "$readme" ]; then
    opened_documents=$((opened_documents + 1))
  else
    problem "under Wine the opener was given '$wine_opened', not the readme"
  fi
else
  problem "nothing was opened when the installer ended under Wine"
fi
sim_opened=$(python3 -c '
import json, sys
for line in open(sys.argv[1], encoding="utf-8"):
    event = json.loads(line)
    if event.get("event") == "document_opened" and event.get("command_line"):
        print(event.get("path", ""))' "$machine/events.jsonl")
echo "$sim_opened" >"$artifacts/sim-opened.txt"
if [ "${sim_opened,,}" = "${folder_win,,}\\docs\\readme.txt" ]; then opened_documents=$((opened_documents + 1))
else problem "the simulated machine opened '${sim_opened:-nothing}' through an association, not the readme"; fi
echo "readme: opened on $opened_documents sides"

echo "pictures, transcripts and what was compared: $artifacts"
[ $fail = 0 ] && echo ok || echo FAIL
exit $fail
