#!/usr/bin/env bash
# The main job: set up, build both targets, build a demo package from docs/examples/demo.json,
# show what it holds, and install it on a fresh simulated Windows machine with the default user
# (the transcript of the wizard and what the installation wrote), then with the real stub under
# Wine, walked through its wizard by the test driver.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
stub=build/win32/vizodiz-stub.exe
tool=build/vizodiz
demo=build/demo
registration=('HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Example Tool'
              'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Example Tool')
fonts_key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts'
font_value='DejaVu Sans (TrueType)'

# Every shell link below a drive C: its path, and what lnkinfo reads from it.
show_shortcuts() {  # DRIVE_C
  local f rel found=0
  while IFS= read -r -d '' f; do
    found=1
    rel=${f#"$1"/}
    echo "  C:\\${rel//\//\\}"
    if command -v lnkinfo >/dev/null; then
      lnkinfo "$f" | tr -d '\r' | sed -n -E 's/^\s*(Local path|Working directory|Command line arguments|Icon location)\s*: /      \1: /p'
    fi
    echo "      show command: $(od -An -t d4 -j $((0x3C)) -N 4 "$f" | tr -d ' ') (1 normal, 3 maximised, 7 minimised)"
  done < <(find "$1" -name '*.lnk' -print0 | sort -z)
  [ $found = 1 ] || echo "  no shortcuts"
}
# The font the demo installs into a Fonts folder (a host path), with its size.
show_font_file() {
  if [ -f "$1" ]; then echo "  Fonts\\DejaVuSans.ttf, $(stat -c %s "$1") bytes"; else echo "  no DejaVuSans.ttf in the Fonts folder"; fi
}
# Lines KEY<tab>NAME<tab>TYPE<tab>DATA (tests/wine/registry_lines.py) as a short listing.
show_registration() {
  awk -F '\t' 'NF == 1 { print "  " $1; n++ } NF > 1 { print "      " $2 " = " $4 " (" $3 ")" } END { if (!n) print "  no uninstall registration" }'
}
rm -rf "$demo"
mkdir -p "$demo"

echo
echo "== the stub: $(stat -c %s "$stub") bytes; $(file -b "$stub")"
echo
echo "== building the demo package from docs/examples/demo.json"
"$tool" build docs/examples/demo.json -o "$demo/setup.exe"
echo
echo "== what it holds (vizodiz info, first lines)"
"$tool" info "$demo/setup.exe" > "$demo/info.txt"
head -30 "$demo/info.txt"
echo "... (the whole listing: $demo/info.txt)"
echo
echo "== installing it on a fresh simulated Windows 10 machine ($demo/machine), the default user at the keys"
"$tool" machine new "$demo/machine" --windows 10
code=0
"$tool" run "$demo/setup.exe" --machine "$demo/machine" || code=$?
echo "(the tool's exit status: $code)"
echo
echo "== the uninstall log the installation appended to the uninstaller"
"$tool" info "$demo/machine/drives/c/Program Files (x86)/Example Tool/uninstall.exe" > "$demo/log.txt"
sed -n '1,5p;/type 4661/,$p' "$demo/log.txt"
echo
echo "== the shortcuts and the uninstall registration on the simulated machine"
show_shortcuts "$demo/machine/drives/c"
python3 tests/wine/registry_lines.py --keep-case regfile "$demo/machine/registry.reg" "${registration[@]}" \
  'HKLM\Software\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall\Example Tool'  | show_registration
echo
echo "== the font and the readme opened at the end, on the simulated machine"
show_font_file "$demo/machine/drives/c/Windows/Fonts/DejaVuSans.ttf"
# A 32-bit program's view of HKLM\Software on a 64-bit machine is WOW6432Node.
python3 tests/wine/registry_lines.py --keep-case regfile "$demo/machine/registry.reg" "$fonts_key" \
  'HKLM\Software\WOW6432Node\Microsoft\Windows NT\CurrentVersion\Fonts' |
  awk -F '\t' -v name="$font_value" '$2 == name { print "  " $1 "\n      " $2 " = " $4; found = 1 } END { if (!found) print "  no font registered" }'
grep -iE '"event": *"(document|program|font)' "$demo/machine/events.jsonl" 2>/dev/null | sed 's/^/  /' || echo "  nothing opened or started"

echo
echo "== an upgrade: version 2.0 (without Docs\\licence.txt, with the display flag removePrevious) on the same machine"
# Version 2.0 is demo.json with another version, one file less and removePrevious; it starts
# version 1.0's uninstaller (/X /S) before it copies its files.
cp -R docs/examples/complete "$demo/"
python3 - docs/examples/demo.json "$demo/demo-2.0.json" <<'PY'
import json, sys
m = json.load(open(sys.argv[1]))
m["version"] = "2.0"
m["display"] = {"flags": ["removePrevious"]}
m["files"] = [f for f in m["files"] if f.get("path") != "Docs\\licence.txt"]
m["fileEdits"] = [e for e in m["fileEdits"] if e["file"] != "Docs\\licence.txt"]
for r in m["registry"]:
    if r.get("name") == "Version": r["data"] = "2.0"
json.dump(m, open(sys.argv[2], "w"), indent=1)
PY
"$tool" build "$demo/demo-2.0.json" -o "$demo/setup-2.0.exe"
code=0
"$tool" run "$demo/setup-2.0.exe" --machine "$demo/machine" | sed -n '/^what the run changed/,$p' || code=$?
echo "(the tool's exit status: $code)"
echo "version 1.0's uninstaller, started by version 2.0:"
grep -F '"program_started"' "$demo/machine/events.jsonl" | grep -F 'uninstall.exe' | sed 's/^/  /'

echo
echo "== removing the product: its uninstaller with /S, then the next start of Windows"
code=0
"$tool" run "$demo/machine/drives/c/Program Files (x86)/Example Tool/uninstall.exe" --machine "$demo/machine" -- /S |
  sed -n '/^what the run changed/,$p' || code=$?
echo "(the tool's exit status: $code)"
"$tool" restart --machine "$demo/machine"
echo "what differs from a fresh Windows 10 machine now (what stays on purpose: docs/uninstaller.md):"
"$tool" machine new "$demo/fresh" --windows 10 >/dev/null
# The tool put the two setup files in the user's Downloads folder to run them.
{ diff -rq "$demo/fresh/drives" "$demo/machine/drives" || true; } | { grep -v 'Users/User: Downloads$' || true; } |
  sed "s|$demo/||g; s/^/  /"
{ diff <(grep -v '^;' "$demo/fresh/registry.reg") <(grep -v '^;' "$demo/machine/registry.reg") || true; } |
  { grep -E '^[<>] .' || echo "the registry: nothing"; } | sed 's/^/  /'

echo
echo "== downloaded data and a patch, installed quietly: a package whose licence is published on a web"
echo "   server (Python's http.server on 127.0.0.1) and whose second file is a patch against it"
cp docs/examples/complete/licence.txt "$demo/licence.txt"
{ cat docs/examples/complete/licence.txt; printf '\r\nVersion 2 adds this line.\r\n'; } > "$demo/licence-2.txt"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 - "$demo/data.json" "$port" <<'PY'
import json, sys
json.dump({"product": "Example Data", "defaultFolder": "#Program Files#\\Example Data",
           "downloadPrefix": "http://127.0.0.1:%s/" % sys.argv[2], "pageOrder": ["welcome", "progress", "finish"],
           "files": [{"source": "licence.txt", "path": "licence.txt", "flags": ["download"]},
                     {"path": "licence-2.txt", "patch": {"base": "licence.txt", "result": "licence-2.txt"}}]},
          open(sys.argv[1], "w"), indent=1)
PY
"$tool" build "$demo/data.json" -o "$demo/data-setup.exe"
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$demo/data-setup-download" >"$demo/web.log" 2>&1 &
web_pid=$!
sleep 1
code=0
"$tool" run "$demo/data-setup.exe" --machine "$demo/data-machine" -- /Q '/LOG=C:\data-setup.log' | grep -v '^created' || code=$?
kill "$web_pid" 2>/dev/null || true
echo "(the tool's exit status: $code)"
echo "the installer's log (/LOG=):"
sed 's/^/  /' "$demo/data-machine/drives/c/data-setup.log"
echo "what the web server was asked for:"
grep -o '"GET [^"]*"' "$demo/web.log" | sed 's/^/  /' || echo "  nothing"
for f in licence.txt licence-2.txt; do
  if cmp -s "$demo/$f" "$demo/data-machine/drives/c/Program Files (x86)/Example Data/$f"; then
    echo "  $f: installed, the same bytes as its source"
  else
    echo "  $f: NOT the same as its source"
  fi
done

echo "== a download cut short: the same setup file without its last 100 bytes, run on a new machine"
head -c $(($(stat -c %s "$demo/setup.exe") - 100)) "$demo/setup.exe" > "$demo/cut.exe"
code=0
"$tool" run "$demo/cut.exe" --machine "$demo/cut-machine" | grep -v '^created' || code=$?
echo "(the tool's exit status: $code)"

echo
echo "== the real stub under Wine (32-bit, private prefix, virtual display), walked by the test driver"
state=$PWD/$demo/wine
trap 'tests/wine/wine_env.sh stop "$state"' EXIT
tests/wine/wine_env.sh start "$state"
# shellcheck disable=SC1091
. "$state/env"
# No menu entries for the shortcuts in the host's home folder.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
# Windows opens text files with Notepad; a fresh Wine prefix has no program for them.
wine reg add 'HKCR\.txt' /ve /d txtfile /f >/dev/null 2>&1
mkdir -p "$demo/shots"
code=0
(cd "$demo" && timeout 120 wine "$PWD/../win32/wizard_driver.exe" "$(winepath -w "$PWD/setup.exe")" \
  "$(winepath -w "$PWD/shots")") 2>/dev/null | grep -v '^\s*$' || code=$?
prefix_folder="$WINEPREFIX/drive_c/Program Files/Example Tool"
echo "files installed under Wine:"
(cd "$prefix_folder" && find . -type f -printf '  %p (%s bytes)\n' | sort)
echo "pictures of every page: $demo/shots/"
# The readme the installer opened as it ended, in the program its type is associated with.
sleep 3
import -display "$DISPLAY" -window root "$demo/shots/opened-at-end.png" 2>/dev/null &&
  echo "the screen after the installer ended (the readme opened through its association): $demo/shots/opened-at-end.png"
echo "the font under Wine:"
show_font_file "$WINEPREFIX/drive_c/windows/Fonts/DejaVuSans.ttf"
wine reg query "$fonts_key" /v "$font_value" 2>/dev/null | tr -d '\r' | grep -F "$font_value" | sed 's/^ */  /' ||
  echo "  no font registered"
echo "shortcuts under Wine:"
show_shortcuts "$WINEPREFIX/drive_c"
echo "uninstall registration under Wine:"
for key in "${registration[@]}"; do
  if out=$(wine reg query "$key" /s 2>/dev/null); then echo "$out"; fi
done | python3 tests/wine/registry_lines.py --keep-case query | show_registration
echo
echo "== removing it under Wine: the installed uninstaller with /S, then the next start of Windows (wineboot -r)"
# Notepad still shows the readme, with Docs as its current folder, which Windows does not let
# anyone delete meanwhile: it is closed first, as a user would before removing a product.
wine taskkill /f /im notepad.exe >/dev/null 2>&1 || true
code=0
(cd "$demo" && wine 'C:\Program Files\Example Tool\uninstall.exe' /S 2>/dev/null) || code=$?
echo "(the uninstaller's exit code: $code)"
wineboot -r >/dev/null 2>&1
# Wine's device services started by the restart can keep the server busy; the restart itself is done.
timeout 20 wineserver -w || true
echo "what is left of the product under Wine (what stays on purpose: docs/uninstaller.md):"
[ -e "$prefix_folder" ] && (cd "$prefix_folder" && find . -printf '  %p\n' | sort) || echo "  no folder C:\Program Files\Example Tool"
show_font_file "$WINEPREFIX/drive_c/windows/Fonts/DejaVuSans.ttf"
show_shortcuts "$WINEPREFIX/drive_c"
for key in "${registration[@]}"; do
  if out=$(wine reg query "$key" /s 2>/dev/null); then echo "$out"; fi
done | python3 tests/wine/registry_lines.py --keep-case query | show_registration
