#!/usr/bin/env bash
# The real stub under Wine with no package appended says that the setup file is damaged or
# incomplete, in a message box the driver answers, and ends with exit code -1 (255 as seen here).
set -u
state=$1
win32=$2
# shellcheck disable=SC1091
. "$state/env"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$win32/vizodiz-stub.exe" "$work/setup.exe"
cd "$work" || exit 1
fail=0
for options in "" "/H /N"; do
  # shellcheck disable=SC2086
  timeout 120 wine "$win32/wizard_driver.exe" setup.exe "$(winepath -w "$work/shots")" $options > walk.out 2>&1
  tr -d '\r' < walk.out | grep -a -E 'message box|\| |exit code' | sed "s/^/[$options] /"
  if ! grep -aq '| The setup file is damaged or incomplete. Please download it again.' walk.out ||
     ! grep -aq '^exit code: -1' walk.out; then
    echo "FAIL: with options [$options], expected the damaged-file message and exit code -1"
    cat walk.out
    fail=1
  fi
done
[ $fail = 0 ] && echo "ok"
exit $fail
