#!/usr/bin/env bash
# Installation speed of the real win32 stub under Wine: a package of 10 large files (half
# compressible text, half random bytes) with zlib and with bzip2 file data, installed by each
# stub given (build/win32/vizodiz-stub.exe when none is) through wizard_driver.exe, which walks
# the progress and finish pages as the default user. Whole runs from start to exit, best of
# three, so a fixed cost of the driver's polling (about a second) is in every figure alike.
# Give an earlier build of the stub as a second argument to compare the two.
# usage: bench/stub_install_bench.sh [STUB...] [--megabytes N]   (after ./scripts/build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
megabytes=100
stubs=()
while [ $# -gt 0 ]; do
  case $1 in
    --megabytes) megabytes=$2; shift 2 ;;
    *) stubs+=("$(realpath "$1")"); shift ;;
  esac
done
[ ${#stubs[@]} -gt 0 ] || stubs=("$root/build/win32/vizodiz-stub.exe")
tool=$root/build/vizodiz
driver=$root/build/win32/wizard_driver.exe
work=$root/build/bench-stub
mkdir -p "$work"
state=$(mktemp -d)
trap 'tests/wine/wine_env.sh stop "$state" >/dev/null' EXIT
tests/wine/wine_env.sh start "$state" >/dev/null
# shellcheck disable=SC1091
. "$state/env"

files=$work/files.$megabytes
if [ ! -d "$files" ]; then
  mkdir -p "$files.tmp"
  each_kb=$((megabytes * 1024 / 10))
  for i in $(seq 1 10); do
    if [ $((i % 2)) = 0 ]; then
      head -c $((each_kb * 1024)) /dev/urandom > "$files.tmp/file$i.bin"
    else
      (seq -f "line %g of file $i: the quick brown fox jumps over the lazy dog" 1 $((each_kb * 16)) || true) |
        head -c $((each_kb * 1024)) > "$files.tmp/file$i.txt"
    fi
  done
  mv "$files.tmp" "$files"
fi
file_bytes() { find "$1" -type f -name 'file*' -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }'; }
bytes=$(file_bytes "$files")

install_folder="$WINEPREFIX/drive_c/Program Files/Benchmark"
best() {  # setup.exe -> best wall time in nanoseconds over three runs
  local best_ns=0 start end ns
  for _ in 1 2 3; do
    rm -rf "$install_folder"
    start=$(date +%s%N)
    (cd "$work" && timeout 600 wine "$driver" "$(winepath -w "$1")" "$(winepath -w "$work/shots")") > "$work/driver.out" 2>&1
    wineserver -w
    end=$(date +%s%N)
    grep -q '^exit code: 0$' "$work/driver.out" || { cat "$work/driver.out"; echo "the installation failed" >&2; exit 1; }
    [ "$(file_bytes "$install_folder")" = "$bytes" ] || { echo "the installed files are not all there" >&2; exit 1; }
    ns=$((end - start))
    if [ $best_ns = 0 ] || [ $ns -lt $best_ns ]; then best_ns=$ns; fi
  done
  # The last run's files are the package's, byte for byte.
  (cd "$files" && for f in file*; do cmp -s "$f" "$install_folder/${files##*/}/$f" || { echo "$f differs" >&2; exit 1; }; done)
  rm -rf "$install_folder" "$work/shots"
  echo "$best_ns"
}

printf 'package: 10 files, %.1f MB\n' "$(echo "$bytes / 1048576" | bc -l)"
for method in zlib bzip2; do
  {
    echo "{ \"product\": \"Benchmark\", \"pageOrder\": [\"progress\", \"finish\"],"
    echo "  \"compression\": { \"files\": \"$method\" }, \"files\": ["
    find "$files" -type f | sort | sed 's|^'"$work"'/||; s|.*|    "&",|' | sed '$ s/,$//'
    echo '] }'
  } > "$work/$method.json"
  for stub in "${stubs[@]}"; do
    "$tool" build "$work/$method.json" -o "$work/setup.exe" --stub "$stub" >/dev/null
    ns=$(best "$work/setup.exe")
    awk -v m="$method" -v s="$stub" -v b="$bytes" -v t="$ns" -v size="$(stat -c %s "$stub")" 'BEGIN {
      printf "  %-5s %s (%d bytes): %.3f s, %.1f MB/s\n", m, s, size, t / 1e9, b / 1048576 / (t / 1e9) }'
  done
done
rm -f "$work/setup.exe"
