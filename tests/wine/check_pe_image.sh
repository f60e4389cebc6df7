#!/usr/bin/env bash
# The stub's file: a 32-bit GUI PE for Intel 80386 that imports only kernel32 and msvcrt, is marked
# NX-compatible and relocatable (ASLR), and carries icon group 800, a manifest and a version record.
set -u
exe=$1
fail() { echo "FAIL: $*"; exit 1; }
dump=$(i686-w64-mingw32-objdump -p "$exe") || fail "objdump cannot read $exe"

file -b "$exe" | grep -q '^PE32 executable (GUI) Intel 80386' || fail "not a 32-bit GUI PE: $(file -b "$exe")"

# Only kernel32 and the C run-time: the system loads imported libraries before the stub's first
# line runs, searching the program's folder first, where anyone's DLL can lie. Every other
# library is loaded by the stub itself after it has confined the search to the system folder.
imports=$(awk '/DLL Name:/ {print tolower($3)}' <<<"$dump")
echo "imports: $(tr '\n' ' ' <<<"$imports")"
[ -n "$imports" ] || fail "no import table"
while read -r dll; do
  grep -Eq '^(kernel32|msvcrt)\.dll$' <<<"$dll" || fail "imports $dll, which would be loaded before the DLL search is confined"
done <<<"$imports"

flags=$(awk '/^DllCharacteristics/ {print $2}' <<<"$dump")
(( (16#$flags & 0x40) != 0 )) || fail "not relocatable (DllCharacteristics $flags)"
(( (16#$flags & 0x100) != 0 )) || fail "not NX-compatible (DllCharacteristics $flags)"
grep -q 'Base Relocation Directory \[.reloc\]' <<<"$dump" || fail "no relocations, so no ASLR"

# Resource types at the top level of the resource directory: 0xe group icon, 0x10 version, 0x18 manifest.
types=$(awk '/^[0-9a-f]+   Entry: ID:/ {print $4}' <<<"$dump" | tr '\n' ' ')
echo "resource types: $types"
for t in 0x00000e 0x000010 0x000018; do grep -q "$t" <<<"$types" || fail "resource type $t missing"; done
awk '/Entry: ID: 0x00000e/ {getline; getline; print $4}' <<<"$dump" | grep -q '0x000320' || fail "icon group is not 800"
for text in requireAdministrator Microsoft.Windows.Common-Controls 6.0.0.0 35138b9a-5d96-4fbd-8e2d-a2440225f93a; do
  grep -aq "$text" "$exe" || fail "manifest lacks $text"
done
echo "ok: $(stat -c %s "$exe") bytes"
