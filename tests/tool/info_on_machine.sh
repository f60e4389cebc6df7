#!/usr/bin/env bash
# vizodiz info --machine: each language's folder and every file's destination on a machine.
set -u
tool=$1
docs=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
head -c 1012 /dev/zero | tr '\0' 'M' > "$dir/stub.bin"  # any image serves: the run stops after loading
"$tool" build "$docs/examples/minimal.json" -o "$dir/setup.exe" --stub "$dir/stub.bin" >/dev/null || exit 1
"$tool" machine new "$dir/xp" --windows xp >/dev/null || exit 1
out=$("$tool" info "$dir/setup.exe" --machine "$dir/xp")
echo "$out" | tail -4
fail=0
for want in 'installation folder C:\Program Files\Example Tool' \
            'complete\readme.txt  ->  C:\Program Files\Example Tool\complete\readme.txt'; do
  grep -qF "$want" <<<"$out" || { echo "FAIL: missing: $want"; fail=1; }
done
[ -f "$dir/xp/drives/c/Documents and Settings/User/Desktop/setup.exe" ] || { echo "FAIL: program not placed"; fail=1; }
[ $fail = 0 ] && echo ok
exit $fail
