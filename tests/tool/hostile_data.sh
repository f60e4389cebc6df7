#!/usr/bin/env bash
# vizodiz extract and vizodiz run on data that must not be installed: a file whose data
# decompress to 64 MiB of zeros while its entry declares 100 bytes is refused, and never more
# than 100 bytes of it reach the disk; a folder standing where a file belongs stops the
# installation with "access denied" (22) and leaves nothing for the restart.
set -u
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
head -c 1012 /dev/zero | tr '\0' 'M' > "$dir/stub.bin"
head -c 67108864 /dev/zero > "$dir/zeros.bin"
cat > "$dir/m.json" <<JSON
{"product": "Tool", "defaultFolder": "C:\\\\Apps\\\\Tool", "pageOrder": ["welcome", "progress", "finish"],
 "compression": {"fileList": "stored"},
 "files": [{"path": "first.txt", "source": {"text": "first"}},
           {"path": "zeros.bin", "source": "$dir/zeros.bin"},
           {"path": "tool.exe", "source": {"text": "new tool"}}]}
JSON
"$tool" build "$dir/m.json" -o "$dir/setup.exe" --stub "$dir/stub.bin" >/dev/null || exit 1
rm "$dir/zeros.bin"
fail=0

# The same package with zeros.bin declared as 100 bytes (its checksum, 0, fits any number of zeros).
python3 - "$dir/setup.exe" "$dir/bomb.exe" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
name = data.find(b"zeros.bin\0")
assert name > 0 and data.find(b"zeros.bin\0", name + 1) < 0, "zeros.bin's entry not found once"
entry = name - 46  # no version block, no file times: the strings start at offset 46
assert struct.unpack_from("<I", data, entry + 24)[0] == 64 << 20
struct.pack_into("<I", data, entry + 24, 100)
open(sys.argv[2], "wb").write(data)
PY
out=$("$tool" extract "$dir/bomb.exe" "$dir/out" 2>&1)
code=$?
[ $code != 0 ] || { echo "FAIL: extract exit status 0 for a bomb"; echo "$out"; fail=1; }
grep -q 'DAMAGED  zeros.bin: its data hold more than its size of 100 bytes (error 1180)' <<<"$out" ||
  { echo "FAIL: extract does not say why zeros.bin is refused"; echo "$out"; fail=1; }
written=$(find "$dir/out" -type f -name zeros.bin -printf '%s\n')
[ -z "$written" ] || { echo "FAIL: zeros.bin left behind ($written bytes)"; fail=1; }
[ "$(cat "$dir/out/tool.exe" 2>/dev/null)" = "new tool" ] || { echo "FAIL: the file after the bomb was not extracted"; echo "$out"; fail=1; }

m="$dir/machine"
"$tool" machine new "$m" --windows 10 >/dev/null || exit 1
out=$("$tool" run "$dir/bomb.exe" --machine "$m" 2>&1)
code=$?
[ $code = 31 ] || { echo "FAIL: run exit status $code for a bomb, expected 31"; echo "$out"; fail=1; }
grep -q 'zeros.bin: This file contains invalid data. (error 1180)' <<<"$out" ||
  { echo "FAIL: the finish page does not name the bomb"; echo "$out"; fail=1; }
largest=$(find "$m/drives/c/Apps" -type f -printf '%s\n' | sort -n | tail -1)
[ "${largest:-0}" -le 100 ] || { echo "FAIL: a file of $largest bytes was written"; fail=1; }
[ -e "$m/drives/c/Apps/Tool/zeros.bin" ] && { echo "FAIL: zeros.bin installed"; fail=1; }

# A folder where tool.exe belongs.
for windows in 10 98; do
  m="$dir/m$windows"
  "$tool" machine new "$m" --windows $windows >/dev/null || exit 1
  mkdir -p "$m/drives/c/Apps/Tool/tool.exe"
  echo inside > "$m/drives/c/Apps/Tool/tool.exe/inside.txt"
  out=$("$tool" run "$dir/setup.exe" --machine "$m" 2>&1)
  code=$?
  [ $code = 22 ] || { echo "FAIL ($windows): run exit status $code, expected 22"; echo "$out"; fail=1; }
  grep -q 'The access to the following file is denied:' <<<"$out" || { echo "FAIL ($windows): no access denied"; echo "$out"; fail=1; }
  grep -q '"event":"restart"' "$m/events.jsonl" && { echo "FAIL ($windows): a restart was asked for"; fail=1; }
  ls "$m/drives/c/Apps/Tool" | grep -q '\$\$' && { echo "FAIL ($windows): a temporary file is left"; ls -R "$m/drives/c/Apps/Tool"; fail=1; }
  out=$("$tool" restart --machine "$m" 2>&1) || { echo "FAIL ($windows): restart failed"; echo "$out"; fail=1; }
  [ "$(cat "$m/drives/c/Apps/Tool/tool.exe/inside.txt")" = inside ] || { echo "FAIL ($windows): the folder changed"; fail=1; }
  [ "$(cat "$m/drives/c/Apps/Tool/first.txt")" = first ] || { echo "FAIL ($windows): first.txt not installed"; fail=1; }
done
[ $fail = 0 ] && echo ok
exit $fail
