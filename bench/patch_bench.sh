#!/usr/bin/env bash
# Patch size and speed: the builder's patch encoder against `xdelta3 -9` and `bsdiff` on three
# pairs of files: two builds of our own stub from different commits, two versions of a text
# data set (the project's sources and docs at two commits, concatenated), and a 50 MB binary
# with scattered edits from a seeded generator. Then the time `vizodiz run` takes to install a
# 50 MB file rebuilt by a patch against the same file packaged whole (best of five, warm file
# cache). Figures only; nothing here is a test.
# usage: bench/patch_bench.sh [OLD-COMMIT]   (after ./scripts/build.sh; needs xdelta3 and bsdiff;
# OLD-COMMIT defaults to HEAD~30 and is built once into build/bench-patch/old-stub.exe)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work=build/bench-patch
tool=build/vizodiz
old_commit=${1:-HEAD~30}
mkdir -p "$work"
for t in xdelta3 bsdiff; do command -v $t >/dev/null || { echo "needs $t (apt-get install xdelta3 bsdiff)"; exit 1; }; done

g++ -O2 -std=c++17 -Itools/vizodiz -Isrc -o "$work/patch_encode" bench/patch_encode.cpp \
  build/libvizodiz_builder.a build/libvizodiz_core.a -lz -lbz2

# 1. Two builds of the stub: this one, and the one of the older commit (built once).
if [ ! -f "$work/old-stub.exe" ]; then
  tree=$(mktemp -d)
  git worktree add --detach "$tree/src" "$old_commit" >/dev/null 2>&1
  cmake -S "$tree/src" -B "$tree/build" -G Ninja -DVIZODIZ_TARGET=win32 -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_TOOLCHAIN_FILE="$tree/src/cmake/toolchain-mingw32.cmake" \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache >/dev/null
  nice cmake --build "$tree/build" --target vizodiz-stub >/dev/null
  cp "$tree/build/vizodiz-stub.exe" "$work/old-stub.exe"
  git worktree remove --force "$tree/src"
  rm -rf "$tree"
fi
cp build/win32/vizodiz-stub.exe "$work/new-stub.exe"

# 2. The sources and docs at the older commit and now, each concatenated in path order.
concat_tree() {  # commit -> stdout
  git ls-tree -r --name-only "$1" -- src tools tests docs | sort | while read -r f; do git show "$1:$f"; done
}
concat_tree "$old_commit" > "$work/old-text"
concat_tree HEAD > "$work/new-text"

# 3. 50 MB of seeded pseudo-random bytes, and a copy with 200 scattered edits: changed bytes,
# insertions, deletions and a few moved blocks.
if [ ! -f "$work/new-binary" ]; then
  python3 - "$work" <<'PY'
import random, sys
work = sys.argv[1]
rng = random.Random(20261213)
old = bytearray(rng.randbytes(50 << 20))
new = bytearray(old)
for _ in range(200):
    at = rng.randrange(len(new))
    kind = rng.randrange(4)
    n = rng.randrange(1, 2000)
    if kind == 0: new[at:at + n // 100 + 1] = rng.randbytes(n // 100 + 1)
    elif kind == 1: new[at:at] = rng.randbytes(n)
    elif kind == 2: del new[at:at + n]
    else:
        block = new[at:at + 50 * n]
        del new[at:at + len(block)]
        to = rng.randrange(len(new))
        new[to:to] = block
open(f'{work}/old-binary', 'wb').write(old)
open(f'{work}/new-binary', 'wb').write(new)
PY
fi

seconds() { awk -v s="$1" -v e="$2" 'BEGIN { printf "%.2f", (e - s) / 1e9 }'; }

compare() {  # name old new
  local name=$1 old=$2 new=$3 start end
  local ours ours_time
  read -r ours ours_time < <("$work/patch_encode" "$old" "$new" "$work/$name.vpatch")
  start=$(date +%s%N); xdelta3 -9 -f -e -s "$old" "$new" "$work/$name.xd3"; end=$(date +%s%N)
  local xd_time; xd_time=$(seconds "$start" "$end")
  start=$(date +%s%N); bsdiff "$old" "$new" "$work/$name.bsdiff"; end=$(date +%s%N)
  local bs_time; bs_time=$(seconds "$start" "$end")
  local xd bs
  xd=$(stat -c %s "$work/$name.xd3"); bs=$(stat -c %s "$work/$name.bsdiff")
  printf '%s: old %d bytes, new %d bytes\n' "$name" "$(stat -c %s "$old")" "$(stat -c %s "$new")"
  printf '  vizodiz    %10d bytes  %6.2f s\n' "$ours" "$ours_time"
  printf '  xdelta3 -9 %10d bytes  %6s s\n' "$xd" "$xd_time"
  printf '  bsdiff     %10d bytes  %6s s\n' "$bs" "$bs_time"
  awk -v o="$ours" -v x="$xd" 'BEGIN { printf "  ours / xdelta3: %.3f%s\n", o / x, o <= x ? "" : "  (LARGER)" }'
}

compare stub "$work/old-stub.exe" "$work/new-stub.exe"
compare text "$work/old-text" "$work/new-text"
compare binary "$work/old-binary" "$work/new-binary"

# Installing the 50 MB file: rebuilt by a patch from a base copied from beside the setup
# program, against packaged whole; and the base alone, which both packages also install.
cp "$work/old-binary" "$work/base.bin"
write_manifest() {  # name, then the entry after the base (or none)
  {
    echo '{ "product": "Benchmark", "pageOrder": ["progress", "finish"], "files": ['
    # The base goes to the application data folder, so that no entry replaces another's file.
    echo '  {"path": "base.bin", "destination": "appData", "flags": ["copyFromSource"], "source": "base.bin"}'
    [ -n "$2" ] && echo "  , $2"
    echo '] }'
  } > "$work/$1.json"
  mkdir -p "$work/$1"
  "$tool" build "$work/$1.json" -o "$work/$1/setup.exe" >/dev/null
}
write_manifest only-base ''
write_manifest patched '{"path": "base.bin", "patch": {"base": 0, "result": "new-binary"}}'
write_manifest whole '{"path": "new.bin", "source": "new-binary"}'
# The patch entry first copies its base from beside the setup program again: a package with
# that second copy alone tells the copy from the applying of the patch.
write_manifest two-copies '{"path": "copy.bin", "flags": ["copyFromSource"], "source": "base.bin"}'

best() {  # package name -> best wall time of `vizodiz run` in nanoseconds over five runs
  local best_ns=0
  for _ in 1 2 3 4 5; do
    rm -rf "$work/machine"
    "$tool" machine new "$work/machine" >/dev/null
    # The setup program and the base beside it, on the machine's drive C.
    mkdir -p "$work/machine/drives/c/Setup"
    cp "$work/$1/setup.exe" "$work/base.bin" "$work/machine/drives/c/Setup/"
    local start end
    start=$(date +%s%N)
    "$tool" run "$work/machine/drives/c/Setup/setup.exe" --machine "$work/machine" >/dev/null
    end=$(date +%s%N)
    local ns=$((end - start))
    if [ $best_ns = 0 ] || [ $ns -lt $best_ns ]; then best_ns=$ns; fi
  done
  echo "$best_ns"
}
base_ns=$(best only-base)
copies_ns=$(best two-copies)
patched_ns=$(best patched)
whole_ns=$(best whole)
awk -v b="$base_ns" -v c="$copies_ns" -v p="$patched_ns" -v w="$whole_ns" \
    -v ps="$(stat -c %s "$work/patched/setup.exe")" -v ws="$(stat -c %s "$work/whole/setup.exe")" 'BEGIN {
  printf "installing 50 MB (whole runs, best of five; every package also copies the 50 MB base):\n"
  printf "  base alone               %.3f s\n", b / 1e9
  printf "  base + a second copy     %.3f s\n", c / 1e9
  printf "  base + patched entry     %.3f s  (setup %d bytes)\n", p / 1e9, ps
  printf "  base + whole entry       %.3f s  (setup %d bytes)\n", w / 1e9, ws
  printf "  the patched entry (its base copied, the patch applied) costs %.2f times the whole one\n", (p - b) / (w - b)
  printf "  applying the patch alone costs %.2f times installing the whole entry\n", (p - c) / (w - b)
}'
rm -rf "$work/machine"
