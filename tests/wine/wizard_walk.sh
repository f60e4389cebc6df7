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
managed_key='HKCU\Software\Wine\X11 Driver'
fonts_added=()
cleanup() {
  wine reg delete "$managed_key" /v Managed /f >/dev/null 2>&1
  for f in "${fonts_added[@]}"; do rm -f "$f"; done
  rm -rf "$work"
}
trap cleanup EXIT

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

# Without a window manager on the test display, Wine leaves the windows' frames and captions
# to one that is not there; this lets Wine draw them itself, so the pictures show the captions.
# It changes nothing the installer can see.
wine reg add "$managed_key" /v Managed /d N /f >/dev/null 2>&1
# Windows has Tahoma (the default dialog font) and Marlett (the caption buttons); Wine's own
# versions of them (Debian's fonts-wine) go into the prefix's font folder, where Wine finds
# them, so the pictures show the look as it is meant. Without them the texts only change face.
for f in /usr/share/wine/fonts/*.ttf; do
  [ -e "$f" ] || continue
  target="$WINEPREFIX/drive_c/windows/Fonts/$(basename "$f")"
  [ -e "$target" ] && continue
  cp "$f" "$target" && fonts_added+=("$target")
done

rm -rf "$artifacts"
mkdir -p "$artifacts" "$work/shots"
(cd "$work" && timeout 100 wine "$win32/wizard_driver.exe" "$(winepath -w "$work/setup.exe")" \
  "$(winepath -w "$work/shots")") >"$work/wine.out" 2>"$work/wine.err"
driver=$?
for bmp in "$work"/shots/*.bmp; do
  [ -e "$bmp" ] && convert "$bmp" "$artifacts/$(basename "${bmp%.bmp}").png"
done

"$tool" machine new "$work/machine" --windows 7 >/dev/null || exit 1
sed -i 's/"bits": *64/"bits": 32/' "$work/machine/machine.json"
"$tool" run "$work/setup.exe" --machine "$work/machine" >"$work/sim.out" 2>&1

# What may honestly differ, on both sides alike:
# - the space available on the folder page (control 1019) is that of the real disk under Wine
#   and of the simulated drive on the machine;
# - the simulated run's first line names the machine, and the events it records that leave no
#   trace on the screen (JSON lines such as the theme properties) have nothing to compare with
#   under Wine;
# - a rich text control gives its text back with every line break as carriage return and line
#   feed, whatever the text it was given held; the simulated control gives back the text as
#   it was set. Carriage returns are dropped on both sides;
# - the simulated run ends with a summary of what it changed on the machine, which has nothing
#   to compare with under Wine.
normalise() {
  tr -d '\r' | sed -E -e 's/^(    \|   text 1019 )"[0-9]+ Mb"$/\1"<free> Mb"/' -e '/^running /d' -e '/^  \{/d' |
    awk '/^what the run changed on the machine:$/ { summary = 1; next } summary && /^  / { next } { summary = 0; print }'
}
normalise <"$work/wine.out" >"$work/wine.txt"
normalise <"$work/sim.out" >"$work/sim.txt"
cp "$work/wine.txt" "$artifacts/wine-transcript.txt"
cp "$work/sim.txt" "$artifacts/sim-transcript.txt"

fail=0
if [ $driver != 0 ]; then
  echo "FAIL: the driver ended with $driver"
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
