#!/usr/bin/env bash
# `vizodiz info` on an installed uninstaller: its log shown record by record, a damaged log
# reported with exit status 1, and a file that is neither a package nor an uninstaller refused.
set -u
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

image='MZ uninstaller'
# 4660: version 1, one text "Uninstall"; 4661: one file "." "a.txt" flags 8; 4666: 2, 0, 0.
texts='\x34\x12\x00\x00\x0f\x00\x00\x00\x01\x00\x01\x00\x09\x00Uninstall'
files='\x35\x12\x00\x00\x0f\x00\x00\x00\x01\x00\x00\x00\x01\x00.\x05\x00a.txt\x08'
options='\x3a\x12\x00\x00\x0c\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
complete='\x7f\x7f\x02\x00\x00\x00\x00\x00'
printf "$image$texts$files$options$complete" > "$dir/uninstall.exe"

out=$("$tool" info "$dir/uninstall.exe" 2>&1)
code=$?
[ $code = 0 ] || { echo "$out"; fail "exit status $code for a sound log"; }
expect() { grep -qF -- "$1" <<<"$out" || { echo "$out"; fail "missing: $1"; }; }
expect "uninstaller image         14 bytes"
expect "log                       4 record(s) from offset 14"
expect "[0] window title: \"Uninstall\""
expect "[0] \".\" \"a.txt\" (checked for use)"
expect "uninstall options: 2, 0, 0"
expect "terminator, flags 0x0002: the log is complete"

# The file record loses its flags byte: its record no longer ends where its header says.
printf "$image$texts${files%????}$options$complete" > "$dir/cut.exe"
out=$("$tool" info "$dir/cut.exe" 2>&1)
code=$?
[ $code = 1 ] || { echo "$out"; fail "exit status $code for a damaged log"; }
grep -q DAMAGED <<<"$out" || { echo "$out"; fail "damage not shown"; }

# A record length that runs past the end of the file.
printf "$image$texts\x35\x12\x00\x00\xff\xff\xff\x7f$complete" > "$dir/long.exe"
out=$("$tool" info "$dir/long.exe" 2>&1)
[ $? = 1 ] || { echo "$out"; fail "a length past the end passed"; }
grep -q "more than the file holds" <<<"$out" || { echo "$out"; fail "the long record not named"; }

printf 'MZ neither a package nor an uninstaller' > "$dir/other.exe"
out=$("$tool" info "$dir/other.exe" 2>&1)
[ $? = 1 ] || fail "a plain file accepted"
grep -q "nor an uninstaller" <<<"$out" || { echo "$out"; fail "no reason given"; }
echo ok
