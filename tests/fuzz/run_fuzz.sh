#!/usr/bin/env bash
# A bounded fuzzing run of a package fuzz target (the loader's, or the whole installation's),
# seeded with the example packages of docs/examples and the manifests of seeds/ built on a tiny stub, which also
# stands in for the uninstaller program (the fuzz target puts the same 1012-byte image in front of every input). Arguments after the seconds go to the fuzzer.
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
  if "$tool" build "$1" -o "$work/$2.exe" --stub "$work/stub.bin" --uninstaller "$work/stub.bin" >/dev/null; then
    tail -c +1013 "$work/$2.exe" > "$work/seeds/$2"
  else
    echo "FAIL: cannot build the seed $1"; exit 1
  fi
}
# A file the examples take from the system (the demo's font, hundreds of kilobytes) is left out:
# libFuzzer takes the largest seed's size as the longest input it makes.
for manifest in "$docs"/examples/*.json "$(dirname "$0")"/seeds/*.json; do
  name=$(basename "$manifest" .json)
  python3 - "$manifest" "$work/$name.json" "$work/$name-stored.json" <<'PY'
import json, os, sys
def from_system(entry):
    source = entry.get("source") if isinstance(entry, dict) else entry
    return isinstance(source, str) and os.path.isabs(source)
manifest = json.load(open(sys.argv[1]))
# The setup program's icon and version resource would go into the stub, which is no program here
# and must keep its 1012 bytes: the fields that ask for them are left out.
for field in ("setupIcon", "description", "copyright", "publisher", "version"):
    manifest.pop(field, None)
for holder in [manifest] + manifest.get("languages", []):
    if isinstance(holder, dict) and isinstance(holder.get("files"), list):
        holder["files"] = [f for f in holder["files"] if not from_system(f)]
json.dump(manifest, open(sys.argv[2], "w"))
files = manifest.get("compression", {}).get("files", "zlib")
manifest["compression"] = {"records": "stored", "files": files}
json.dump(manifest, open(sys.argv[3], "w"))
PY
  build_seed "$work/$name.json" "$name"
  build_seed "$work/$name-stored.json" "$name-stored"
done
"$fuzzer" -max_total_time="$seconds" -malloc_limit_mb=4096 -rss_limit_mb=4096 -print_final_stats=1 "$@" \
  "$work/seeds" 2>&1 | grep -E 'Done|stat::number_of_executed_units|ERROR|SUMMARY|crash|leak' 
exit "${PIPESTATUS[0]}"
