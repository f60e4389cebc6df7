#!/usr/bin/env bash
# Installation speed of the real win32 stub under Wine: a package of 10 large files (half
# compressible text, half random bytes) with zlib and with bzip2 file data, installed by each
# stub given (build/win32/vizodiz-stub.exe when none is) through wizard_driver.exe, which walks
# the progress and finish pages as the default user. Timed from the start until every file is
# in place, best of three; the start of Wine and of the stub is in every figure alike.
# Give an earlier build of the stub as a second argument to compare the two. The driver ends a
# setup program whose page has not changed for about 18 s, so the whole installation must fit
# in that time: keep the package small on a busy machine. The figures vary with the machine's
# load from run to run; compare stubs in the same run.
# usage: bench/stub_install_bench.sh [STUB...] [--megabytes N]   (after ./scripts/build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
megabytes=20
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
best() {  # setup.exe -> best time in nanoseconds over three runs
  local best_ns=0 start end ns driver_pid
  for _ in 1 2 3; do
    rm -rf "$install_folder"
    start=$(date +%s%N)
    (cd "$work" && exec timeout 600 wine "$driver" "$(winepath -w "$1")" "$(winepath -w "$work/shots")") > "$work/driver.out" 2>&1 &
    driver_pid=$!
    # The installation is over when every file has its own name (each is written under a
    # temporary one first); the wizard's last pages and the driver's pauses are not timed.
    end=0
    while kill -0 "$driver_pid" 2>/dev/null; do
      if [ "$(find "$install_folder" -type f -name 'file*' 2>/dev/null | wc -l)" = 10 ]; then end=$(date +%s%N); break; fi
      sleep 0.02
    done
    wait "$driver_pid" || true
    wineserver -w
    grep -q '^exit code: 0$' "$work/driver.out" || { cat "$work/driver.out"; echo "the installation failed" >&2; exit 1; }
    [ "$(file_bytes "$install_folder")" = "$bytes" ] || { echo "the installed files are not all there" >&2; exit 1; }
    [ "$end" != 0 ] || { echo "the installation ended before its files were seen" >&2; exit 1; }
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
