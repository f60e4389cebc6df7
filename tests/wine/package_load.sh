#!/usr/bin/env bash
# A package built by `vizodiz build` and appended to the real stub loads under Wine: with /A
# and an installed-product key that exists, the run ends with 0 at once (the product counts as
# installed); with a key that does not exist, and without /A whatever the key, the run goes on
# to the wizard, which wizard_driver.exe finds and walks to its end. A truncated package never
# loads: -1 even with /A, no wizard, and a message that says why (the built-in one when the cut
# is inside the records, the package's own invalid-data text when it is inside the file data).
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
# Cuts inside the records, just after the signature and halfway, and inside the file data.
stub=$(stat -c %s "$win32/vizodiz-stub.exe")
full=$(stat -c %s "$work/present.exe")
head -c $((stub + 40)) "$work/present.exe" > "$work/cut-records.exe"
head -c $(((stub + full) / 2)) "$work/present.exe" > "$work/cut-halfway.exe"
head -c $((full - 3)) "$work/present.exe" > "$work/cut-data.exe"

fail=0
expect() {  # expected-status program args...
  local want=$1; shift
  (cd "$work" && timeout 120 wine "$@" >/dev/null 2>&1)
  local got=$?
  echo "wine $*: $got (want $want)"
  [ "$got" = "$want" ] || fail=1
}
# The driver walks the wizard as the default user; the run must show the wizard's first page
# (the welcome page, with the package's product in its texts) and end with 0 after the walk.
wizard() {  # program args...
  local program=$1; shift
  (cd "$work" && timeout 100 wine "$win32/wizard_driver.exe" "$program" "$(winepath -w "$work/shots")" "$@") \
    >"$work/walk.out" 2>&1
  local driver=$? first
  first=$(grep -a -m1 -A2 '^  screen:' "$work/walk.out" | tr -d '\r' | tail -1)
  local code
  code=$(grep -a '^exit code:' "$work/walk.out" | tr -d '\r')
  echo "wine $program $*: driver $driver, first page [$first], $code"
  if [ $driver != 0 ] || [[ "$first" != '    |   rich text 1046 "Welcome"'* ]] || [ "$code" != 'exit code: 0' ] ||
     ! grep -aq 'Wine Check' "$work/walk.out"; then
    cat "$work/walk.out"
    fail=1
  fi
}
# A truncated setup file: the message, answered by the driver, and -1.
truncated() {  # program message args...
  local program=$1 message=$2; shift 2
  (cd "$work" && timeout 100 wine "$win32/wizard_driver.exe" "$program" "$(winepath -w "$work/shots")" "$@") \
    >"$work/walk.out" 2>&1
  local code
  code=$(grep -a '^exit code:' "$work/walk.out" | tr -d '\r')
  echo "wine $program $*: $(grep -a -c 'message box' "$work/walk.out") message box(es), $code"
  if ! grep -aq "| $message" "$work/walk.out" || [ "$code" != 'exit code: -1' ] ||
     grep -aq '^  screen:' "$work/walk.out"; then
    cat "$work/walk.out"
    fail=1
  fi
}
expect 0 present.exe /A
wizard absent.exe /A
wizard present.exe
damaged='The setup file is damaged or incomplete. Please download it again.'
truncated cut-records.exe "$damaged" /A
truncated cut-halfway.exe "$damaged"
truncated cut-data.exe "This file contains invalid data."
[ $fail = 0 ] && echo ok || echo FAIL
exit $fail
