#!/usr/bin/env bash
# A bounded fuzzing run of the page-text markup parser, from a few marked-up seeds.
set -u
fuzzer=$1
seconds=${2:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '<b>Bold</b> and <link=http://example.com/>a link</link>' > "$work/link"
printf '<fontsize=12><red>Big red</red></font> <i><u>text' > "$work/open"
printf '<LINK=#InstallDir#\\readme.txt>Read me</LINK> </s> <' > "$work/odd"
"$fuzzer" -max_total_time="$seconds" -print_final_stats=1 "$work" 2>&1 | grep -E 'Done|ERROR|SUMMARY|crash|leak'
exit "${PIPESTATUS[0]}"
