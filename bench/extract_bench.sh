#!/usr/bin/env bash
# Extraction speed: `vizodiz extract` of a ~200 MB package (half compressible, half
# incompressible files) against a plain zlib inflate of the same compressed data into files
# (bench/zlib_baseline.cpp), and against the same inflate that also computes each file's
# checksum as extraction must. All are timed as whole runs, best of three, warm file cache.
# usage: bench/extract_bench.sh [MEGABYTES]   (after ./scripts/build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
total_mb=${1:-200}
work=build/bench
tool=build/vizodiz
mkdir -p "$work"
g++ -O2 -std=c++17 -o "$work/zlib_baseline" bench/zlib_baseline.cpp -lz

data="$work/data"
if [ ! -f "$work/data.$total_mb" ]; then
  rm -rf "$data" "$work"/data.*
  mkdir -p "$data/text" "$data/random"
  files=$((total_mb / 2))
  for i in $(seq 1 "$files"); do
    # Compressible: numbered lines of text, about 1 MB each.
    seq -f "line %g of file $i: the quick brown fox jumps over the lazy dog" 1 16000 > "$data/text/file$i.txt"
    head -c 1048576 /dev/urandom > "$data/random/file$i.bin"
  done
  touch "$work/data.$total_mb"
fi
{
  echo '{ "product": "Benchmark", "files": ['
  find "$data" -type f | sort | sed 's|^'"$work"'/||; s|.*|    "&",|' | sed '$ s/,$//'
  echo '] }'
} > "$work/manifest.json"
"$tool" build "$work/manifest.json" -o "$work/setup.exe" >/dev/null
bytes=$(du -sb "$data" | cut -f1)
package=$(stat -c %s "$work/setup.exe")

best() {  # command... -> best wall time in seconds over three runs
  local best_ns=0
  for _ in 1 2 3; do
    rm -rf "$work/out"
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    local ns=$((end - start))
    if [ $best_ns = 0 ] || [ $ns -lt $best_ns ]; then best_ns=$ns; fi
  done
  echo "$best_ns"
}
ours=$(best "$tool" extract "$work/setup.exe" "$work/out")
base=$(best "$work/zlib_baseline" "$work/setup.exe" "$work/out")
checked=$(best "$work/zlib_baseline" "$work/setup.exe" "$work/out" --checksum)
rm -rf "$work/out"
awk -v b="$bytes" -v p="$package" -v o="$ours" -v z="$base" -v c="$checked" 'BEGIN {
  mb = b / 1048576
  printf "package: %.1f MB of files in a %.1f MB package\n", mb, p / 1048576
  printf "vizodiz extract:            %.3f s, %.1f MB/s\n", o / 1e9, mb / (o / 1e9)
  printf "zlib baseline:              %.3f s, %.1f MB/s\n", z / 1e9, mb / (z / 1e9)
  printf "zlib baseline and checksum: %.3f s, %.1f MB/s\n", c / 1e9, mb / (c / 1e9)
  printf "ratio to the plain baseline: %.2f; to the baseline with checksum: %.2f\n", z / o, c / o
}'
