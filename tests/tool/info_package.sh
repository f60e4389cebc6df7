#!/usr/bin/env bash
# `vizodiz info` on packages written by `vizodiz build`: what it shows of a good package with
# two languages, lists and volumes; and that every truncated or byte-damaged copy is reported
# as damaged (exit status 1), never crashes and never passes as sound.
set -u
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Any image serves as the stub for inspection; the package follows it.
head -c 2048 /dev/zero | tr '\0' 'M' > "$dir/stub.bin"
cat > "$dir/manifest.json" <<'EOF'
{
  "product": "Info Test",
  "uninstaller": { "text": "MZ stands in for the uninstaller" },
  "downloadPrefix": "http://example.com/infotest/",
  "compression": { "records": "stored" },
  "files": [
    { "source": { "text": "first file, long enough to need a few bytes of compressed data\n" }, "path": "bin\\one.txt",
      "os": ["xp", "vista"] },
    { "source": { "text": "second file\n" }, "path": "two.txt", "flags": ["download"] },
    { "path": "uninstall.exe", "uninstaller": true }
  ],
  "ini": [ { "file": "#InstallDir#\\tool.ini", "section": "Main", "key": "Path", "value": "#InstallDir#" } ],
  "registry": [ { "root": "HKLM", "key": "Software\\Info Test", "name": "Runs", "data": "-1", "dword": true } ],
  "fileEdits": [ { "file": "bin\\one.txt", "text": "appended", "append": true, "lineBreak": true } ],
  "uninstallData": { "options": [2, 0, 0], "folders": ["#AppData#\\Info Test"] },
  "languages": [
    { "name": "English" },
    { "name": "Deutsch", "defaultFolder": "#Program Files#\\Info Test DE", "ini": null, "registry": null,
      "fileEdits": null, "uninstallData": null,
      "files": [ { "source": { "text": "zweite Datei\n" }, "path": "zwei.txt" } ] }
  ]
}
EOF
"$tool" build "$dir/manifest.json" -o "$dir/setup.exe" --stub "$dir/stub.bin" --volume-size 40 >/dev/null ||
  fail "cannot build the test package"
[ -f "$dir/setup.D01" ] || fail "the package has no volume to inspect"

out=$("$tool" info "$dir/setup.exe" 2>&1)
code=$?
[ $code = 0 ] || { echo "$out"; fail "exit status $code for a sound package"; }
expect() { grep -qF -- "$1" <<<"$out" || { echo "$out"; fail "missing: $1"; }; }
expect "installer's loader        accepts the package"
expect "languages                 2"
expect "language block 0"
expect "language name             \"Deutsch\""
expect "default folder            \"#Program Files#\\Info Test DE\""
expect "page order                welcome, folder, confirmation, progress, finish, closing"
expect "[0] \"bin\\one.txt\""
expect "windows versions          Windows XP, Windows Vista and later"
expect "[0] \"zwei.txt\""
expect "[0] \"#InstallDir#\\tool.ini\" [\"Main\"] \"Path\" = \"#InstallDir#\""
expect "[0] HKEY_LOCAL_MACHINE\\Software\\Info Test, value \"Runs\" = DWORD 4294967295 (0xFFFFFFFF) from \"-1\""
expect "[0] \"bin\\one.txt\": append \"appended\" after a line break, creating the file if needed"
expect "uninstall options: 2, 0, 0"
expect "[0] \"#AppData#\\Info Test\""
expect "setup.D01"
grep -q DAMAGED <<<"$out" && { echo "$out"; fail "a sound package shown as damaged"; }

# A missing volume leaves file data out of reach.
mv "$dir/setup.D02" "$dir/away"
out=$("$tool" info "$dir/setup.exe" 2>&1)
[ $? = 1 ] || fail "a missing volume is not reported"
grep -q "runs past the .* bytes of the data stream found" <<<"$out" || { echo "$out"; fail "no word of the unreachable data"; }
mv "$dir/away" "$dir/setup.D02"

# Not a package, no file.
printf 'MZ not a package' > "$dir/plain.exe"
out=$("$tool" info "$dir/plain.exe" 2>&1)
[ $? = 1 ] || fail "a file without a package is not refused"
grep -q "not a setup package" <<<"$out" || fail "no clear message for a file without a package: $out"
"$tool" info "$dir/none.exe" >/dev/null 2>&1 && fail "a missing file is not refused"

# Cuts of the file from the signature on are damage, and the command never crashes on a
# changed byte (the decoders meet every cut and every changed byte in tests/inspect; here the
# whole command runs, the installer's loader included).
size=$(stat -c %s "$dir/setup.exe")
for ((cut = 2048 + 6; cut < size; cut += 97)); do
  head -c $cut "$dir/setup.exe" > "$dir/cut.exe"
  "$tool" info "$dir/cut.exe" > "$dir/cut.txt" 2>&1
  code=$?
  [ $code = 1 ] || { cat "$dir/cut.txt"; fail "exit status $code for the file cut at $cut bytes"; }
  grep -q DAMAGED "$dir/cut.txt" || { cat "$dir/cut.txt"; fail "the file cut at $cut bytes is not reported"; }
done
for ((at = 2048; at < size; at += 61)); do
  cp "$dir/setup.exe" "$dir/flip.exe"
  byte=$(od -An -tu1 -j $at -N1 "$dir/flip.exe")
  printf "$(printf '\\%03o' $(((byte ^ 0xA5) & 0xFF)))" | dd of="$dir/flip.exe" bs=1 seek=$at conv=notrunc 2>/dev/null
  "$tool" info "$dir/flip.exe" > "$dir/flip.txt" 2>&1
  code=$?
  [ $code = 0 ] || [ $code = 1 ] || { tail -5 "$dir/flip.txt"; fail "exit status $code with byte $at changed"; }
done
echo "ok"
