#!/usr/bin/env bash
# `vizodiz run` on a file without a package: a machine is created, the program is placed on
# it, and the tool exits with the installer's exit code (-1 shows as 255).
set -u
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf 'MZ not a package' > "$dir/setup.exe"
out=$("$tool" run "$dir/setup.exe" --machine "$dir/m" -- /H 2>&1)
code=$?
echo "$out"
[ $code = 255 ] || { echo "FAIL: exit status $code, expected 255"; exit 1; }
grep -q 'exit code: -1' <<<"$out" || { echo "FAIL: no exit code line"; exit 1; }
[ -f "$dir/m/drives/c/Users/User/Downloads/setup.exe" ] || { echo "FAIL: program not placed on the machine"; exit 1; }
cmp -s "$dir/setup.exe" "$dir/m/drives/c/Users/User/Downloads/setup.exe" || { echo "FAIL: placed copy differs"; exit 1; }

# An unknown machine preset is refused with a message and a non-zero exit.
if "$tool" machine new "$dir/m2" --windows 3.11 2>/dev/null; then echo "FAIL: unknown preset accepted"; exit 1; fi
echo "ok"
