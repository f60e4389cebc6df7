#!/usr/bin/env bash
# A bounded fuzzing run of a package fuzz target (the loader's, or the whole installation's),
# seeded with the example packages of docs/examples built on a tiny stub (the fuzz target puts the
# same 1012-byte image in front of every input). Arguments after the seconds go to the fuzzer.
set -u
tool=$1
fuzzer=$2
docs=$3
seconds=${4:-20}
shift $(( $# < 4 ? $# : 4 ))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/seeds"
head -c 1012 /dev/zero | tr '\0' 'M' > "$work/stub.bin"
for manifest in "$docs"/examples/*.json; do
  name=$(basename "$manifest" .json)
  if "$tool" build "$manifest" -o "$work/$name.exe" --stub "$work/stub.bin" >/dev/null; then
    tail -c +1013 "$work/$name.exe" > "$work/seeds/$name"
  else
    echo "FAIL: cannot build the seed $manifest"; exit 1
  fi
done
"$fuzzer" -max_total_time="$seconds" -malloc_limit_mb=4096 -rss_limit_mb=4096 -print_final_stats=1 "$@" \
  "$work/seeds" 2>&1 | grep -E 'Done|stat::number_of_executed_units|ERROR|SUMMARY|crash|leak' 
exit "${PIPESTATUS[0]}"
