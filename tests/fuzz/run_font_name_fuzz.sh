#!/usr/bin/env bash
# A bounded fuzzing run of the font name reader, from a small sound font and a few broken ones.
set -u
fuzzer=$1
seconds=${2:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The offset table (1 table), the "name" table's directory entry at offset 28, and a name table
# with one Macintosh full-name record "Demo".
printf '\x00\x01\x00\x00\x00\x01\x00\x10\x00\x00\x00\x00name\x00\x00\x00\x00\x00\x00\x00\x1c\x00\x00\x00\x16\x00\x00\x00\x01\x00\x12\x00\x01\x00\x00\x00\x00\x00\x04\x00\x04\x00\x00Demo' > "$work/sound"
head -c 20 "$work/sound" > "$work/cut"
printf '\x00\x01\x00\x00\x00\x01\x00\x10\x00\x00\x00\x00name\x00\x00\x00\x00\xff\xff\xff\x00\x00\x00\x00\x16' > "$work/past"
if [ -f /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ]; then head -c 4096 /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf > "$work/dejavu"; fi
"$fuzzer" -max_total_time="$seconds" -print_final_stats=1 "$work" 2>&1 | grep -E 'Done|ERROR|SUMMARY|crash|leak'
exit "${PIPESTATUS[0]}"
