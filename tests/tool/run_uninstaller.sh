#!/usr/bin/env bash
# vizodiz run of an installed uninstaller: the program built by the win32 build, stored by the
# builder as the default uninstaller, is recognised on the simulated machine (dialog 109 and a
# complete log) and runs the uninstaller program's code: its question titled with its text 0,
# its question about write-protected files with the buttons Yes, Yes to all, No, No to all; no
# question with /S, and the product gone afterwards, the uninstaller itself at the next start of
# Windows.
set -u
tool=$1
uninstaller=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
head -c 1012 /dev/zero | tr '\0' 'M' > "$dir/stub.bin"
python3 - "$dir/m.json" <<'PY'
import json, sys
texts = ["Remove Tool", "Remove Tool and all of its parts?", "Tool was removed.", "&Yes", "Yes to &all", "&No",
         "No t&o all", "Out of memory!", "The log of Tool is damaged.", "%s is write-protected", "%s is unused",
         "Removing files...", "Removing icons...", "Removing directories...", "Removing registry keys...",
         "Files are in use."]
json.dump({"product": "Tool", "defaultFolder": "C:\\Apps\\Tool", "pageOrder": ["welcome", "progress", "finish"],
           "flags": ["registerUninstall"], "uninstallerTexts": texts,
           "files": [{"path": "tool.txt", "source": {"text": "tool"}},
                     {"path": "one.txt", "source": {"text": "1"}, "flags2": ["readOnly"]},
                     {"path": "two.txt", "source": {"text": "2"}, "flags2": ["readOnly"]},
                     {"path": "uninstall.exe", "uninstaller": True}]}, open(sys.argv[1], "w"))
PY
"$tool" build "$dir/m.json" -o "$dir/setup.exe" --stub "$dir/stub.bin" --uninstaller "$uninstaller" >/dev/null || exit 1
fail=0
m="$dir/machine"
"$tool" machine new "$m" --windows 10 >/dev/null || exit 1
"$tool" run "$dir/setup.exe" --machine "$m" >/dev/null 2>&1 || { echo "FAIL: the installation failed"; exit 1; }
installed="$m/drives/c/Apps/Tool"
[ -f "$installed/tool.txt" ] && [ -f "$installed/uninstall.exe" ] || { echo "FAIL: not installed"; exit 1; }
cp "$installed/uninstall.exe" "$dir/uninstall-copy.exe"

# Asked and declined: the uninstaller's own question, under its own title; nothing removed.
printf 'answer no\n' > "$dir/decline.txt"
out=$("$tool" run "$installed/uninstall.exe" --machine "$m" --user "$dir/decline.txt" 2>&1)
grep -q '^  message box "Remove Tool":$' <<<"$out" || { echo "FAIL: no question titled with text 0"; echo "$out"; fail=1; }
grep -q 'The setup file is damaged' <<<"$out" && { echo "FAIL: run as a setup program"; echo "$out"; fail=1; }
[ -f "$installed/tool.txt" ] || { echo "FAIL: removed although declined"; fail=1; }

# Yes to the removal, then No to all for the write-protected files: asked once, in the dialog with
# the texts 3 to 6 on its buttons; both files stay, everything else goes (exit code 3: something
# recorded is still there).
printf 'answer yes\nclick 1005\n' > "$dir/keep.txt"
m2="$dir/machine-keep"
"$tool" machine new "$m2" --windows 10 >/dev/null || exit 1
"$tool" run "$dir/setup.exe" --machine "$m2" >/dev/null 2>&1 || { echo "FAIL: the second installation failed"; exit 1; }
out=$("$tool" run "$m2/drives/c/Apps/Tool/uninstall.exe" --machine "$m2" --user "$dir/keep.txt" 2>&1)
code=$?
[ $code = 3 ] || { echo "FAIL: No to all: exit status $code, not 3"; echo "$out"; fail=1; }
[ "$(grep -c 'is write-protected' <<<"$out")" = 1 ] || { echo "FAIL: not asked exactly once"; echo "$out"; fail=1; }
for button in '1 "&Yes"' '1003 "Yes to &all"' '1004 "&No"' '1005 "No t&o all"'; do
  grep -qF "button $button" <<<"$out" || { echo "FAIL: no button $button"; echo "$out"; fail=1; }
done
[ -f "$m2/drives/c/Apps/Tool/one.txt" ] && [ -f "$m2/drives/c/Apps/Tool/two.txt" ] ||
  { echo "FAIL: a write-protected file was removed after No to all"; fail=1; }
[ -e "$m2/drives/c/Apps/Tool/tool.txt" ] && { echo "FAIL: tool.txt stayed after No to all"; fail=1; }
# The progress window (dialog 109) showed the first step's text 11.
grep -q '"window_shown".*text 1000 \\"Removing files...\\".*progress 1002' "$m2/events.jsonl" ||
  { echo "FAIL: no progress window with text 11"; grep window_shown "$m2/events.jsonl"; fail=1; }

# Silent: no question, and the product is gone.
out=$("$tool" run "$installed/uninstall.exe" --machine "$m" -- /S 2>&1)
code=$?
[ $code = 0 ] || { echo "FAIL: /S exit status $code"; echo "$out"; fail=1; }
grep -q 'message box' <<<"$out" && { echo "FAIL: /S asked"; echo "$out"; fail=1; }
[ -e "$installed/tool.txt" ] && { echo "FAIL: tool.txt is still there"; echo "$out"; fail=1; }
grep -qi 'Uninstall\\\\Tool\]' "$m/registry.reg" && { echo "FAIL: the registration is still there"; fail=1; }
# It cannot delete itself while it runs: the next start of Windows (an NT one here, which keeps
# the deletion in PendingFileRenameOperations, not in WININIT.INI) takes its file and folder.
"$tool" restart --machine "$m" >/dev/null 2>&1 || { echo "FAIL: restart"; fail=1; }
[ -e "$installed/uninstall.exe" ] && { echo "FAIL: the uninstaller is still there after the restart"; fail=1; }
[ -e "$installed" ] && { echo "FAIL: its folder is still there after the restart"; fail=1; }
[ -e "$m/drives/c/Windows/WININIT.INI" ] && { echo "FAIL: an NT machine got WININIT.INI"; fail=1; }

# The program without its log is not taken for an installed uninstaller.
"$tool" machine new "$dir/other" --windows 10 >/dev/null || exit 1
head -c $(( $(stat -c %s "$uninstaller") )) "$dir/uninstall-copy.exe" > "$dir/bare.exe"
out=$("$tool" run "$dir/bare.exe" --machine "$dir/other" 2>&1)
grep -q 'message box "Remove Tool"' <<<"$out" && { echo "FAIL: a bare program ran as an installed uninstaller"; fail=1; }
[ $fail = 0 ] && echo "ok"
exit $fail
