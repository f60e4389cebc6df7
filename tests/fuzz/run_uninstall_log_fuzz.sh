#!/usr/bin/env bash
# A bounded fuzzing run of the uninstall log reader, from a small sound log (the texts, one file,
# one shortcut, one registry key, one folder and a complete terminator) and a few broken ones.
set -u
fuzzer=$1
seconds=${2:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# 4660: version 1, 1 text "T"; 4661: 1 file "." "a.txt" flags 0; 4662: depth 0 "C:\S" "" "x.lnk";
# 4663: HKLM "Software\X"; 4665: "C:\D" and the empty text; terminator with flags 2.
printf '\x34\x12\x00\x00\x07\x00\x00\x00\x01\x00\x01\x00\x01\x00T' > "$work/sound"
printf '\x35\x12\x00\x00\x0f\x00\x00\x00\x01\x00\x00\x00\x01\x00.\x05\x00a.txt\x00' >> "$work/sound"
printf '\x36\x12\x00\x00\x14\x00\x00\x00\x01\x00\x00\x00\x00\x04\x00C:\\S\x00\x00\x05\x00x.lnk' >> "$work/sound"
printf '\x37\x12\x00\x00\x14\x00\x00\x00\x01\x00\x00\x00\x02\x00\x00\x80\x0a\x00Software\\X' >> "$work/sound"
printf '\x39\x12\x00\x00\x06\x00\x00\x00C:\\D\x00\x00' >> "$work/sound"
printf '\x7f\x7f\x02\x00\x00\x00\x00\x00' >> "$work/sound"
head -c 30 "$work/sound" > "$work/cut"
printf '\x34\x12\x00\x00\xff\xff\x00\x00\x01\x00\x01\x00' > "$work/past"
"$fuzzer" -max_total_time="$seconds" -print_final_stats=1 "$work" 2>&1 | grep -E 'Done|ERROR|SUMMARY|crash|leak'
exit "${PIPESTATUS[0]}"
