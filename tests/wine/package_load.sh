#!/usr/bin/env bash
# A package built by `vizodiz build` and appended to the real stub loads under Wine: with /A
# and an installed-product key that exists, the run ends with 0 (the product counts as
# installed); with a key that does not exist it goes on to where the wizard would start,
# which this build ends with -1. A truncated package never loads: -1 even with /A.
set -u
state=$1
win32=$2
tool=$3
# shellcheck disable=SC1091
. "$state/env"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'hello from the package\n' > "$work/a.txt"
manifest() {  # key -> manifest on stdout
  cat <<JSON
{
  "product": "Wine Check",
  "installedProductKey": { "root": "HKLM", "key": "$1" },
  "files": ["a.txt"]
}
JSON
}
manifest 'Software\\Microsoft\\Windows\\CurrentVersion' > "$work/present.json"
manifest 'Software\\Vizodiz Test\\Not Installed' > "$work/absent.json"
"$tool" build "$work/present.json" -o "$work/present.exe" --stub "$win32/vizodiz-stub.exe" >/dev/null || exit 1
"$tool" build "$work/absent.json" -o "$work/absent.exe" --stub "$win32/vizodiz-stub.exe" >/dev/null || exit 1
# Cut inside the records, after the signature: the loader fails silently. (A cut inside the
# file data would show the invalid-data message and wait for the user.)
stub=$(stat -c %s "$win32/vizodiz-stub.exe")
head -c $((stub + 40)) "$work/present.exe" > "$work/truncated.exe"

fail=0
expect() {  # expected-status program args...
  local want=$1; shift
  (cd "$work" && timeout 120 wine "$@" >/dev/null 2>&1)
  local got=$?
  echo "wine $*: $got (want $want)"
  [ "$got" = "$want" ] || fail=1
}
expect 0 present.exe /A
expect 255 absent.exe /A
expect 255 present.exe
expect 255 truncated.exe /A
[ $fail = 0 ] && echo ok || echo FAIL
exit $fail
