#!/usr/bin/env bash
# The main job: set up, build both targets, build a demo package from docs/examples, show
# what it holds, extract it, and run it on a fresh simulated Windows machine and under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
stub=build/win32/vizodiz-stub.exe
tool=build/vizodiz
demo=build/demo
rm -rf "$demo"
mkdir -p "$demo"

echo
echo "== the stub: $(stat -c %s "$stub") bytes; $(file -b "$stub")"
echo
echo "== building the demo package from docs/examples/minimal.json"
"$tool" build docs/examples/minimal.json -o "$demo/setup.exe"
echo
echo "== what it holds (vizodiz info, first lines)"
"$tool" info "$demo/setup.exe" | head -40
echo "..."
echo
echo "== its files, through the installer's data stream (vizodiz extract)"
"$tool" extract "$demo/setup.exe" "$demo/extracted"
echo
echo "== on a simulated Windows 10 machine ($demo/machine)"
"$tool" machine new "$demo/machine" --windows 10
code=0
"$tool" run "$demo/setup.exe" --machine "$demo/machine" || code=$?
echo "(the tool's exit status: $code)"

echo
echo "== under Wine (32-bit, private prefix, virtual display)"
state=$PWD/$demo/wine
trap 'tests/wine/wine_env.sh stop "$state"' EXIT
tests/wine/wine_env.sh start "$state"
# shellcheck disable=SC1091
. "$state/env"
code=0
(cd "$demo" && wine setup.exe) || code=$?
echo "setup.exe exited with status $code ($( [ $code -ge 128 ] && echo $((code - 256)) || echo $code ))"
echo
echo "The installer loads the package in both builds; the wizard that would start next is not"
echo "built yet, so both runs end with exit code -1 there."
