#!/usr/bin/env bash
# The main job: set up, build both targets, then run the installer stub on a fresh simulated
# Windows machine and under Wine, and print what happened.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
stub=build/win32/vizodiz-stub.exe
demo=build/demo
rm -rf "$demo"
mkdir -p "$demo"

echo
echo "== the stub: $(stat -c %s "$stub") bytes; $(file -b "$stub")"
echo
echo "== on a simulated Windows 10 machine ($demo/machine)"
./build/vizodiz machine new "$demo/machine" --windows 10
code=0
./build/vizodiz run "$stub" --machine "$demo/machine" || code=$?
echo "(the tool's exit status: $code)"

echo
echo "== under Wine (32-bit, private prefix, virtual display)"
state=$PWD/$demo/wine
trap 'tests/wine/wine_env.sh stop "$state"' EXIT
tests/wine/wine_env.sh start "$state"
# shellcheck disable=SC1091
. "$state/env"
cp "$stub" "$demo/setup.exe"
code=0
(cd "$demo" && wine setup.exe) || code=$?
echo "setup.exe exited with status $code ($( [ $code -ge 128 ] && echo $((code - 256)) || echo $code ))"
echo
echo "No package is appended to the bare stub, so both runs end with exit code -1."
