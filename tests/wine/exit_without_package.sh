#!/usr/bin/env bash
# The real stub under Wine with no package appended ends with exit code -1 (255 as seen here).
set -u
state=$1
win32=$2
# shellcheck disable=SC1091
. "$state/env"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$win32/vizodiz-stub.exe" "$work/setup.exe"
cd "$work" || exit 1
timeout 120 wine setup.exe
code=$?
echo "exit status: $code"
[ $code = 255 ] || { echo "FAIL: expected 255 (-1)"; exit 1; }
timeout 120 wine setup.exe /H /N
code=$?
[ $code = 255 ] || { echo "FAIL: with options, expected 255 (-1), got $code"; exit 1; }
echo "ok"
