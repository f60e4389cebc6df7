#!/usr/bin/env bash
# The real stub's wizard under Wine against the same package on a simulated machine. A package
# in the builder's default look (product, information text, licence, a few files; no page
# records given) is walked by wizard_driver.exe under Wine, acting as the simulated machine's
# default user does, and run by `vizodiz run` on a fresh simulated Windows 7 (32-bit, as the
# Wine prefix is). Both print the transcript: every page with its windows, kinds, ids, texts
# and states, every action of the user, every message box with its answer, and the exit code.
# The two must be the same. A picture of each page and message box under Wine is kept as PNG in
# the artifacts folder.
#   wizard_walk.sh STATE WIN32_DIR VIZODIZ ARTIFACTS_DIR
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

printf 'Walk Tool\r\n\r\nThis file is installed beside the program.\r\nIt has a second line.\r\n' > "$work/readme.txt"
printf 'Walk Tool licence\n\nYou may use this tool for anything.\n' > "$work/licence.txt"
printf 'not really a program\n' > "$work/tool.exe"
printf '[Walk]\nLevel=1\n' > "$work/settings.ini"
cat > "$work/walk.json" <<'JSON'
{
  "product": "Walk Tool",
  "pageOrder": ["welcome", "information", "licence", "folder", "confirmation", "progress", "finish"],
  "strings": {
    "information": { "2": { "file": "readme.txt" } },
    "licence": { "3": { "file": "licence.txt" } }
  },
  "files": ["tool.exe", "readme.txt", "settings.ini"]
}
JSON
"$tool" build "$work/walk.json" -o "$work/setup.exe" --stub "$win32/vizodiz-stub.exe" >/dev/null || exit 1

walk_set_look
walk_under_wine
walk_simulated
walk_normalise <"$work/wine.out" >"$work/wine.txt"
walk_normalise <"$work/sim.out" >"$work/sim.txt"
cp "$work/wine.txt" "$artifacts/wine-transcript.txt"
cp "$work/sim.txt" "$artifacts/sim-transcript.txt"

fail=0
if [ "$walk_driver_status" != 0 ]; then
  echo "FAIL: the driver ended with $walk_driver_status"
  cat "$work/wine.out" "$work/wine.err"
  fail=1
fi
screens=$(grep -c '^  screen:$' "$work/wine.txt")
echo "wine: $screens pages, $(grep -c '^  message box' "$work/wine.txt") message boxes, $(grep '^exit code' "$work/wine.txt")"
# The walk must have reached every page of the order and the closing page.
for title in Welcome Information 'Licence Agreement' 'Installation Folder' 'Ready to Install'; do
  grep -q "rich text 1046 \"$title\"" "$work/wine.txt" || { echo "FAIL: no page \"$title\" under Wine"; fail=1; }
done
grep -q '^    |   rich text 100 ' "$work/wine.txt" || { echo "FAIL: no closing page under Wine"; fail=1; }
diff -u --label wine --label simulated "$work/wine.txt" "$work/sim.txt" ||
  { echo "FAIL: the walks differ"; fail=1; }
echo "pictures and transcripts: $artifacts"
ls "$artifacts"
[ $fail = 0 ] && echo ok || echo FAIL
exit $fail
