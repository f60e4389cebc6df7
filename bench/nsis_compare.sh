#!/usr/bin/env bash
# vizodiz side by side with NSIS under Wine: the same payloads built as a vizodiz package and as
# an NSIS installer (Debian's nsis, zlib, not solid), each installed silently into a fresh folder
# of the same Wine prefix in interleaved rounds (vizodiz with /Q /D=, NSIS with /S /D=), every
# installed file checked by sha256. Prints each installer's size, the median, minimum and maximum
# time of each, and the ratio vizodiz / NSIS. Only the ratio within one run means anything on a
# shared machine. Not part of the test command.
#   bench/nsis_compare.sh [ROUNDS]   (after ./scripts/build.sh; installs nsis if it is missing)
# VIZODIZ_TOOL and VIZODIZ_STUB name another tool and stub (an earlier build, to compare with).
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-6}
work=$PWD/build/bench-nsis
tool=${VIZODIZ_TOOL:-build/vizodiz}
stub=${VIZODIZ_STUB:-build/win32/vizodiz-stub.exe}
command -v makensis >/dev/null || { echo "installing nsis"; apt-get install -y -qq nsis >/dev/null; }
mkdir -p "$work"

# The payloads, from a seeded generator: half of the files compressible text, half random bytes.
make_payload() {  # NAME COUNT KILOBYTES FOLDERS
  local dir=$work/$1
  [ -f "$dir.done" ] && return
  rm -rf "$dir"
  python3 - "$dir" "$2" "$3" "$4" <<'PY'
import os, random, sys
root, count, kb, folders = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
rng = random.Random(20261213)
words = [bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9))) for _ in range(500)]
for i in range(count):
    folder = os.path.join(root, "part%02d" % (i % folders))
    os.makedirs(folder, exist_ok=True)
    size = kb * 1024
    if i % 2:
        data = rng.randbytes(size)
    else:
        out = bytearray()
        while len(out) < size:
            out += b" ".join(rng.choice(words) for _ in range(12)) + b"\r\n"
        data = bytes(out[:size])
    with open(os.path.join(folder, "file%05d.%s" % (i, "bin" if i % 2 else "txt")), "wb") as f:
        f.write(data)
PY
  touch "$dir.done"
}

build_both() {  # NAME
  local dir=$work/$1
  (cd "$dir" && find . -type f | sort | sed 's|^\./||' | while read -r f; do
     printf '%s  %s\n' "$(sha256sum "$f" | cut -d' ' -f1)" "$f"; done) >"$work/$1.sha256"
  python3 - "$dir" "$work/$1.json" <<'PY'
import json, os, sys
root = sys.argv[1]
files = []
for folder, _, names in sorted(os.walk(root)):
    for name in sorted(names):
        full = os.path.join(folder, name)
        files.append({"source": full, "path": os.path.relpath(full, root).replace("/", "\\")})
json.dump({"product": "Benchmark", "defaultFolder": "C:\\bench\\default", "pageOrder": ["progress", "finish"],
           "files": files}, open(sys.argv[2], "w"))
PY
  "$tool" build "$work/$1.json" -o "$work/$1-vizodiz.exe" --stub "$stub" >/dev/null
  cat >"$work/$1.nsi" <<NSI
Name "Benchmark"
OutFile "$work/$1-nsis.exe"
SetCompressor zlib
RequestExecutionLevel user
InstallDir "C:\\bench\\default"
SilentInstall silent
Section
  SetOutPath "\$INSTDIR"
  File /r "$dir/*.*"
SectionEnd
NSI
  makensis -V1 "$work/$1.nsi" >/dev/null
}

# The Wine prefix, with Managed=N so that no missing window manager makes Wine wait.
state=$work/wine
tests/wine/wine_env.sh start "$state" >/dev/null
trap 'tests/wine/wine_env.sh stop "$state"' EXIT
# shellcheck disable=SC1091
. "$state/env"
wineserver -w  # the start's server ends first: a second one cannot be made persistent
wineserver -p  # a warm server for every round
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wine_c=$WINEPREFIX/drive_c

install_once() {  # INSTALLER ARGS... -> nanoseconds on stdout
  local start end
  start=$(date +%s%N)
  wine "$@" >/dev/null 2>&1 || { echo "FAIL: $* ended with $?" >&2; exit 1; }
  end=$(date +%s%N)
  echo $((end - start))
}

check_files() {  # NAME HOST_FOLDER
  (cd "$2" && sha256sum --quiet -c "$work/$1.sha256") || { echo "FAIL: $1: the installed files differ" >&2; exit 1; }
  [ "$(find "$2" -type f | wc -l)" = "$(wc -l <"$work/$1.sha256")" ] || { echo "FAIL: $1: extra files" >&2; exit 1; }
}

stats() {  # numbers (ns) -> "median min max" in seconds
  sort -n | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
    printf "%.3f %.3f %.3f\n", m / 1e9, v[1] / 1e9, v[NR] / 1e9 }'
}

run_pair() {  # NAME
  local name=$1 r v n
  : >"$work/$name-v.times"
  : >"$work/$name-n.times"
  for r in $(seq 1 "$rounds"); do
    for who in $( [ $((r % 2)) = 1 ] && echo "v n" || echo "n v"); do
      rm -rf "$wine_c/bench"
      if [ "$who" = v ]; then
        install_once "$work/$name-vizodiz.exe" /Q '/D=C:\bench\v' >>"$work/$name-v.times"
        check_files "$name" "$wine_c/bench/v"
      else
        install_once "$work/$name-nsis.exe" /S '/D=C:\bench\n' >>"$work/$name-n.times"
        check_files "$name" "$wine_c/bench/n"
      fi
    done
  done
  read -r v vmin vmax < <(stats <"$work/$name-v.times")
  read -r n nmin nmax < <(stats <"$work/$name-n.times")
  printf '%-22s vizodiz %8s s (%s..%s)  NSIS %8s s (%s..%s)  ratio %.2f\n' "$name" "$v" "$vmin" "$vmax" "$n" "$nmin" "$nmax" \
    "$(awk -v a="$v" -v b="$n" 'BEGIN { print a / b }')"
  printf '%-22s setup files: vizodiz %d bytes, NSIS %d bytes (ratio %.2f)\n' "" "$(stat -c %s "$work/$name-vizodiz.exe")" \
    "$(stat -c %s "$work/$name-nsis.exe")" \
    "$(awk -v a="$(stat -c %s "$work/$name-vizodiz.exe")" -v b="$(stat -c %s "$work/$name-nsis.exe")" 'BEGIN { print a / b }')"
}

bench/size_report.sh "$stub"
echo "stub: $(stat -c %s "$stub") bytes; $rounds interleaved rounds each; times are whole silent installations under Wine"
make_payload small 2000 10 20
make_payload large 10 20480 2
build_both small
build_both large
run_pair small
run_pair large
rm -rf "$wine_c/bench"
