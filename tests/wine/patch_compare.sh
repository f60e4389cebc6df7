#!/usr/bin/env bash
# Patch entries installed by the real stub under Wine and by `vizodiz run` on a simulated
# machine. The first package holds a packaged base and a file patched from it, and a base copied
# from beside the setup program with a file patched from that; both sides must install every
# file with the bytes of its new version and end with exit code 0. The second package's patch
# copies past the end of its base: both sides must stop with status 18 (the exit code) and
# leave the same files, none of them a temporary or patch output file.
#   patch_compare.sh STATE WIN32_DIR VIZODIZ ARTIFACTS_DIR
set -u
state=$1
win32=$2
tool=$3
artifacts=$4
# shellcheck disable=SC1091
. "$state/env"
work=$(mktemp -d)
# shellcheck source=tests/wine/walk_common.sh
. "$(dirname "$0")/walk_common.sh"
trap walk_cleanup EXIT
fail=0
problem() { echo "FAIL: $*"; fail=1; }

product='Patch Tool'
src=$work/src
mkdir -p "$src/v1" "$src/v2"
python3 - "$src" <<'PY'
import random, sys
src = sys.argv[1]
rng = random.Random(7)
tool = rng.randbytes(150000)
new_tool = tool[:40000] + b'version 2' + tool[40000:90000] + rng.randbytes(3000) + tool[100000:]
lib = rng.randbytes(60000)
new_lib = lib[30000:] + lib[:30000] + b'patched'
for name, data in {'v1/tool.exe': tool, 'v2/tool.exe': new_tool, 'v1/lib.dll': lib, 'v2/lib.dll': new_lib}.items():
    open(f'{src}/{name}', 'wb').write(data)
# A prepared patch whose one command copies 1,152 bytes from a base of 1,000.
open(f'{src}/base.bin', 'wb').write(rng.randbytes(1000))
open(f'{src}/bad.patch', 'wb').write(bytes([0, 4, 0, 0x00, 0xFF, 0x03, 0x80, 0, 0, 0]))
PY
manifest() {  # name files
  cat > "$work/$1.json" <<JSON
{ "product": "$product", "pageOrder": ["welcome", "progress", "finish"], "files": [ $2 ] }
JSON
  mkdir -p "$work/$1"
  "$tool" build "$work/$1.json" -o "$work/$1/setup.exe" --stub "$win32/vizodiz-stub.exe" >"$work/build.out" 2>&1 ||
    { cat "$work/build.out"; echo "FAIL: the package $1 was not built"; exit 1; }
  cp "$src/v1/lib.dll" "$work/$1/lib.dll"  # the medium beside the setup program
}
manifest good '
  {"source": "src/v1/tool.exe", "path": "old\\tool.exe"},
  {"path": "tool.exe", "patch": {"base": "old\\tool.exe", "result": "src/v2/tool.exe"}},
  {"path": "lib.dll", "flags": ["copyFromSource"], "source": "src/v1/lib.dll"},
  {"path": "lib.dll", "patch": {"base": 2, "result": "src/v2/lib.dll"}},
  {"source": "src/v1/lib.dll", "path": "after.dat"}'
manifest bad '
  {"source": "src/base.bin", "path": "base.bin"},
  {"path": "tool.exe", "patch": {"base": 0, "data": "src/bad.patch"}, "size": 500, "checksum": 0},
  {"source": "src/v1/lib.dll", "path": "after.dat"}'

listing() { (cd "$1" && find . -mindepth 1 -printf '%y %P\n' | LC_ALL=C sort); }
walk_set_look
rm -rf "$artifacts"
mkdir -p "$artifacts"
for name in good bad; do
  # ---- Under Wine: the driver walks the wizard as the default user.
  wine_folder="$WINEPREFIX/drive_c/Program Files/$product"
  rm -rf "$wine_folder"
  (cd "$work/$name" && timeout 100 wine "$win32/wizard_driver.exe" "$(winepath -w "$work/$name/setup.exe")" \
    "$(winepath -w "$work")") >"$work/$name-wine.out" 2>"$work/$name-wine.err"
  wineserver -w
  wine_exit=$(tr -d '\r' <"$work/$name-wine.out" | sed -n 's/^exit code: //p')
  # ---- On a simulated Windows 7 (32-bit, as the prefix is), run from the same folder layout.
  machine=$work/machine-$name
  "$tool" machine new "$machine" --windows 7 >/dev/null || exit 1
  sed -i 's/"bits": *64/"bits": 32/' "$machine/machine.json"
  mkdir -p "$machine/drives/c/Setup"
  cp "$work/$name/setup.exe" "$work/$name/lib.dll" "$machine/drives/c/Setup/"
  "$tool" run "$machine/drives/c/Setup/setup.exe" --machine "$machine" >"$work/$name-sim.out" 2>&1
  sim_exit=$?
  sim_folder=$(host_path "$machine/drives/c" 'C:\Program Files\Patch Tool')
  cp "$work/$name-wine.out" "$work/$name-sim.out" "$artifacts/"

  expected=0
  [ "$name" = bad ] && expected=18
  [ "$wine_exit" = "$expected" ] || problem "$name: the stub ended with '$wine_exit' under Wine, not $expected"
  [ "$sim_exit" = "$expected" ] || problem "$name: vizodiz run ended with $sim_exit, not $expected"
  listing "$wine_folder" >"$work/$name-wine-files.txt" 2>/dev/null
  listing "$sim_folder" >"$work/$name-sim-files.txt" 2>/dev/null
  diff -u --label wine --label simulated "$work/$name-wine-files.txt" "$work/$name-sim-files.txt" ||
    problem "$name: the installed files differ"
  grep -F '$' "$work/$name-wine-files.txt" && problem "$name: a temporary or patch output file is left under Wine"
  if [ "$name" = good ]; then
    for pair in 'tool.exe v2/tool.exe' 'lib.dll v2/lib.dll' 'old/tool.exe v1/tool.exe' 'after.dat v1/lib.dll'; do
      read -r file source <<<"$pair"
      cmp -s "$wine_folder/$file" "$src/$source" || problem "good: $file under Wine is not $source"
      cmp -s "$sim_folder/$file" "$src/$source" || problem "good: $file on the simulated machine is not $source"
    done
    echo "good: $(grep -c '^f' "$work/good-wine-files.txt") files installed alike, patched files rebuilt"
  else
    grep -qx 'f base.bin' "$work/bad-wine-files.txt" || problem "bad: the file before the patch is not there"
    grep -q 'tool.exe\|after.dat' "$work/bad-wine-files.txt" && problem "bad: files from the damaged patch on are there"
    echo "bad: both stopped with status 18 and left the same files"
  fi
done
rm -rf "$WINEPREFIX/drive_c/Program Files/$product"
exit $fail
