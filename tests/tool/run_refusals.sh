#!/usr/bin/env bash
# vizodiz run refuses a bad machine.json or user script with the field or line at fault, and ends
# a run whose question keeps coming back (the disk prompt for a missing continuation volume under
# /DEL) with a clear message and exit 2, where the same package with its volume installs.
set -u
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
fail=0
head -c 1012 /dev/zero | tr '\0' 'M' > stub.bin
head -c 3000 /dev/urandom > a.bin
head -c 3000 /dev/urandom > b.bin
cat > m.json <<'JSON'
{"product": "Tool", "files": ["a.bin", "b.bin"]}
JSON

# Builds the package into the machine's C:\Setup with a continuation volume.
new_machine() {
  rm -rf "$1"
  "$tool" machine new "$1" >/dev/null || exit 1
  mkdir -p "$1/drives/c/Setup"
  "$tool" build m.json -o "$1/drives/c/Setup/setup.exe" --stub stub.bin --volume-size 3500 >/dev/null || exit 1
  [ -f "$1/drives/c/Setup/setup.D01" ] || { echo "FAIL: no continuation volume was written"; exit 1; }
}

# A bad machine.json: the field and what it expects, nothing from the JSON library.
new_machine bad
sed -i 's/"bits": *64/"bits": 16/' bad/machine.json
out=$("$tool" run bad/drives/c/Setup/setup.exe --machine bad 2>&1)
code=$?
[ $code = 2 ] || { echo "FAIL (bits 16): exit $code, expected 2"; fail=1; }
[ "$out" = "vizodiz run: machine.json: bits: expected 32 or 64, got 16" ] || { echo "FAIL (bits 16): $out"; fail=1; }
out=$("$tool" restart --machine bad 2>&1)
[ "$out" = "vizodiz restart: machine.json: bits: expected 32 or 64, got 16" ] || { echo "FAIL (restart, bits 16): $out"; fail=1; }

# A bad user script: the line, the action and what it expects.
new_machine scripted
printf 'next\nclick OK\n' > user.txt
out=$("$tool" run scripted/drives/c/Setup/setup.exe --machine scripted --user user.txt 2>&1)
code=$?
[ $code = 2 ] || { echo "FAIL (user script): exit $code, expected 2"; fail=1; }
[ "$out" = "vizodiz run: user.txt:2: click: expected a control id from 0 to 65535, got \"OK\"" ] ||
  { echo "FAIL (user script): $out"; fail=1; }

# The volume is there: the run from a temporary copy installs both files; the question whether to
# create the folder comes once and the next page follows.
new_machine whole
out=$("$tool" run whole/drives/c/Setup/setup.exe --machine whole -- /DEL 2>&1)
code=$?
[ $code = 0 ] || { echo "FAIL (with the volume): exit $code"; echo "$out"; fail=1; }
cmp -s b.bin "whole/drives/c/Program Files (x86)/Tool/b.bin" || { echo "FAIL (with the volume): b.bin not installed"; fail=1; }
grep -q user_gave_up whole/events.jsonl && { echo "FAIL (with the volume): the user gave up"; fail=1; }
[ "$(grep -c '"event":"message_box"' whole/events.jsonl)" = 1 ] &&
  grep -A1 '"event":"message_box"' whole/events.jsonl | grep -q '"event":"window_shown"' ||
  { echo "FAIL (with the volume): not one question followed by a new page"; fail=1; }

# The volume is missing: the disk prompt comes back until the default user gives up.
new_machine missing
rm missing/drives/c/Setup/setup.D01
"$tool" run missing/drives/c/Setup/setup.exe --machine missing -- /DEL >out.txt 2>err.txt
code=$?
[ $code = 2 ] || { echo "FAIL (missing volume): exit $code, expected 2"; fail=1; }
grep -q '^vizodiz run: the simulated user gave up after 200 answers without a new window: the message box ".*" keeps coming back:$' err.txt ||
  { echo "FAIL (missing volume): no clear message"; cat err.txt; fail=1; }
grep -qx 'Please insert disk number 2.' err.txt || { echo "FAIL (missing volume): the message does not show the question"; cat err.txt; fail=1; }
# Asked once, then again up to the user's patience (200 times); the last time it is not answered.
prompts=$(grep -c '"event":"message_box".*Please insert disk number 2' missing/events.jsonl)
[ "$prompts" = 201 ] || { echo "FAIL (missing volume): $prompts disk prompts, expected 201"; fail=1; }
grep -q '(the same message box and answer 200 more times)' out.txt ||
  { echo "FAIL (missing volume): the transcript does not count the repeated box"; tail -20 out.txt; fail=1; }
[ -e "missing/drives/c/Program Files (x86)/Tool/b.bin" ] && { echo "FAIL (missing volume): b.bin installed"; fail=1; }
grep -q '^exit code' out.txt && { echo "FAIL (missing volume): an exit code of the installer was printed"; fail=1; }

[ $fail = 0 ] && echo ok
exit $fail
