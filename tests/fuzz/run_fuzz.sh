#!/usr/bin/env bash
# A bounded fuzzing run of a package fuzz target (the loader's, or the whole installation's),
# seeded with the example packages of docs/examples and the manifests of seeds/ built on a tiny stub
# (the fuzz target puts the same 1012-byte image in front of every input). Arguments after the seconds go to the fuzzer.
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
# Each example as written, and with its records stored rather than compressed: a stored record is
# one the fuzzer can change byte by byte and still have loaded (the manifests' own folders are
# copied beside the variants, which name their files relative to themselves).
cp -R "$docs"/examples/*/ "$work/"
build_seed() {
  if "$tool" build "$1" -o "$work/$2.exe" --stub "$work/stub.bin" >/dev/null; then
    tail -c +1013 "$work/$2.exe" > "$work/seeds/$2"
  else
    echo "FAIL: cannot build the seed $1"; exit 1
  fi
}
for manifest in "$docs"/examples/*.json "$(dirname "$0")"/seeds/*.json; do
  name=$(basename "$manifest" .json)
  build_seed "$manifest" "$name"
  python3 - "$manifest" "$work/$name-stored.json" <<'PY'
import json, sys
manifest = json.load(open(sys.argv[1]))
files = manifest.get("compression", {}).get("files", "zlib")
manifest["compression"] = {"records": "stored", "files": files}
json.dump(manifest, open(sys.argv[2], "w"))
PY
  build_seed "$work/$name-stored.json" "$name-stored"
done
"$fuzzer" -max_total_time="$seconds" -malloc_limit_mb=4096 -rss_limit_mb=4096 -print_final_stats=1 "$@" \
  "$work/seeds" 2>&1 | grep -E 'Done|stat::number_of_executed_units|ERROR|SUMMARY|crash|leak' 
exit "${PIPESTATUS[0]}"
