#!/usr/bin/env bash
# DLLs planted beside the installer are never loaded. A control program that loads the same
# libraries by bare name must pick the planted copies up, or the check proves nothing.
set -u
state=$1
win32=$2
# shellcheck disable=SC1091
. "$state/env"

run_with_planted() {  # program -> prints the markers left behind
  local work
  work=$(mktemp -d)
  cp "$win32/$1" "$win32/uxtheme.dll" "$win32/RICHED20.DLL" "$work/"
  # Wine prefers its own builtin libraries; make it take a DLL file the way Windows does.
  (cd "$work" && WINEDLLOVERRIDES="uxtheme,riched20=n,b" timeout 120 wine "$1" >/dev/null 2>&1)
  ls "$work" | grep -- '-loaded.txt' | sort | tr '\n' ' '
  rm -rf "$work"
}

control=$(run_with_planted naive_loader.exe)
echo "control (bare names): ${control:-nothing loaded}"
case "$control" in
  *riched20-loaded.txt*uxtheme-loaded.txt*) ;;
  *) echo "FAIL: the control did not load the planted DLLs, so this check cannot tell"; exit 1 ;;
esac
stub=$(run_with_planted vizodiz-stub.exe)
echo "stub: ${stub:-nothing loaded}"
[ -z "$stub" ] || { echo "FAIL: the stub loaded a planted DLL"; exit 1; }
echo "ok"
