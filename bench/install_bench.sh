#!/usr/bin/env bash
# Installation speed: `vizodiz run` of a package on a fresh simulated machine (the whole wizard
# with the default user, the installation loop writing every file under a temporary name,
# checking and placing it, and the uninstall log) against `vizodiz extract` of the same package,
# for 2,000 small files (about 20 MB) and for 10 large files (about 200 MB), each half
# compressible text and half random bytes. Whole runs, best of three, warm file cache.
# usage: bench/install_bench.sh   (after ./scripts/build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
work=build/bench-install
tool=build/vizodiz
mkdir -p "$work"

make_files() {  # folder count kilobytes
  local folder=$1 count=$2 kb=$3
  [ -f "$folder.done" ] && return
  rm -rf "$folder"
  mkdir -p "$folder"
  local lines=$((kb * 16))
  for i in $(seq 1 "$count"); do
    if [ $((i % 2)) = 0 ]; then
      head -c $((kb * 1024)) /dev/urandom > "$folder/file$i.bin"
    else
      (seq -f "line %g of file $i: the quick brown fox jumps over the lazy dog" 1 "$lines" || true) | head -c $((kb * 1024)) \
        > "$folder/file$i.txt"
    fi
  done
  touch "$folder.done"
}

manifest() {  # folder -> manifest on stdout
  echo '{ "product": "Benchmark", "pageOrder": ["progress", "finish"], "files": ['
  find "$1" -type f | sort | sed 's|^'"$work"'/||; s|.*|    "&",|' | sed '$ s/,$//'
  echo '] }'
}

best() {  # command... -> best wall time in nanoseconds over three runs
  local best_ns=0
  for _ in 1 2 3; do
    rm -rf "$work/out" "$work/machine"
    "$tool" machine new "$work/machine" >/dev/null
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    local ns=$((end - start))
    if [ $best_ns = 0 ] || [ $ns -lt $best_ns ]; then best_ns=$ns; fi
  done
  echo "$best_ns"
}

run_case() {  # name count kilobytes
  local name=$1 count=$2 kb=$3
  make_files "$work/$name" "$count" "$kb"
  manifest "$work/$name" > "$work/$name.json"
  "$tool" build "$work/$name.json" -o "$work/$name.exe" >/dev/null
  local bytes
  bytes=$(du -sb "$work/$name" | cut -f1)
  local extract install
  extract=$(best "$tool" extract "$work/$name.exe" "$work/out")
  install=$(best "$tool" run "$work/$name.exe" --machine "$work/machine")
  awk -v n="$name" -v c="$count" -v b="$bytes" -v e="$extract" -v i="$install" 'BEGIN {
    mb = b / 1048576
    printf "%s: %d files, %.1f MB\n", n, c, mb
    printf "  vizodiz extract: %.3f s, %.0f files/s, %.1f MB/s\n", e / 1e9, c / (e / 1e9), mb / (e / 1e9)
    printf "  vizodiz run:     %.3f s, %.0f files/s, %.1f MB/s\n", i / 1e9, c / (i / 1e9), mb / (i / 1e9)
    printf "  installing costs %.2f times extracting\n", i / e
  }'
}

run_case small 2000 10
run_case large 10 20480
rm -rf "$work/out" "$work/machine"
