#!/usr/bin/env bash
# vizodiz extract writes nothing outside its folder: a symbolic link already in the folder is
# refused by name (the file it leads to stays as it was), and so is a package name that climbs
# out with ".." or is absolute. The folder itself may be a link.
set -u
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail=0
failed() { echo "FAIL: $*"; fail=1; }

head -c 1012 /dev/zero | tr '\0' 'M' > "$dir/stub.bin"
cat > "$dir/plain.json" <<'JSON'
{"product": "Links", "files": [
  {"path": "a.txt", "source": {"text": "alpha"}},
  {"path": "sub\\b.txt", "source": {"text": "beta"}},
  {"path": "deep\\mid\\c.txt", "source": {"text": "gamma"}},
  {"path": "last.txt", "source": {"text": "overwritten"}},
  {"path": "dangling.txt", "source": {"text": "created"}}]}
JSON
cat > "$dir/climbing.json" <<'JSON'
{"product": "Climbing", "files": [
  {"path": "a.txt", "source": {"text": "alpha"}},
  {"path": "..\\up.txt", "source": {"text": "up"}},
  {"path": "sub\\..\\..\\up2.txt", "source": {"text": "up"}},
  {"path": "\\abs.txt", "source": {"text": "absolute"}}]}
JSON
"$tool" build "$dir/plain.json" -o "$dir/plain.exe" --stub "$dir/stub.bin" >/dev/null || exit 1
"$tool" build "$dir/climbing.json" -o "$dir/climbing.exe" --stub "$dir/stub.bin" >/dev/null || exit 1

# Everything below a folder, with the content of each file, to compare before and after.
snapshot() { (cd "$1" && find . | sort && find . -type f | sort | xargs cat); }

# case | link below DIR | where it leads (below the outside folder) | the entry that meets it
while IFS='|' read -r what link target entry; do
  name=${link//\//_}
  out="$dir/out-$name"; outside="$dir/outside-$name"
  mkdir -p "$out" "$outside"
  printf 'keep' > "$outside/secret.txt"
  mkdir -p "$(dirname "$out/$link")"
  ln -s "$outside/$target" "$out/$link"
  before=$(snapshot "$outside")
  result=$("$tool" extract "$dir/plain.exe" "$out" 2>&1)
  code=$?
  [ $code != 0 ] || failed "$what: exit status 0"
  grep -qF "REFUSED  $entry: $out/$link is a symbolic link" <<<"$result" || { failed "$what: no refusal naming the link"; echo "$result"; }
  [ "$(snapshot "$outside")" = "$before" ] || { failed "$what: the outside folder changed"; ls -lR "$outside"; }
  [ -L "$out/$link" ] || failed "$what: the link was replaced"
  [ "$(cat "$out/a.txt")" = alpha ] || failed "$what: a.txt not extracted beside the refusal"
done <<'CASES'
a link to a folder outside|sub||sub\b.txt
a link to a file outside as the last name|last.txt|secret.txt|last.txt
a link in the middle of the path|deep/mid||deep\mid\c.txt
a dangling link|dangling.txt|not-yet.txt|dangling.txt
CASES

# Names that would land elsewhere than they say are refused, and nothing lands beside the folder.
mkdir -p "$dir/climb/out"
result=$("$tool" extract "$dir/climbing.exe" "$dir/climb/out" 2>&1)
[ $? != 0 ] || failed "climbing names: exit status 0"
for name in '..\up.txt' 'sub\..\..\up2.txt' '\abs.txt'; do
  grep -qF "REFUSED  $name: " <<<"$result" || { failed "climbing names: $name not refused"; echo "$result"; }
done
[ "$(cd "$dir/climb" && find . | sort | tr '\n' ' ')" = ". ./out ./out/a.txt " ] || { failed "climbing names: files outside or missing"; find "$dir/climb"; }

# The folder given may itself be a link (kept on another disk): everything is extracted there.
mkdir -p "$dir/elsewhere"
ln -s "$dir/elsewhere" "$dir/linked-out"
result=$("$tool" extract "$dir/plain.exe" "$dir/linked-out" 2>&1) || { failed "a linked folder: $result"; }
[ "$(cat "$dir/elsewhere/deep/mid/c.txt" 2>/dev/null)" = gamma ] || { failed "a linked folder: deep/mid/c.txt missing"; echo "$result"; }

[ $fail = 0 ] && echo ok
exit $fail
