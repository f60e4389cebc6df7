#!/usr/bin/env bash
# Download speed: `vizodiz run` of a package whose 8 files of 8 MB (random bytes, 64 MB in all)
# are downloaded from a web server on 127.0.0.1 (Python's http.server), against the same package
# with the data in the setup file. Whole runs on a fresh simulated machine, best of three, warm
# file cache; the difference is what fetching the data files costs.
# usage: bench/download_bench.sh   (after ./scripts/build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(pwd)/build/bench-download
tool=build/vizodiz
rm -rf "$work"
mkdir -p "$work/src" "$work/site/data"
for i in $(seq 1 8); do head -c $((8 * 1024 * 1024)) /dev/urandom > "$work/src/file$i.bin"; done

python3 - "$work/site" "$work/port" <<'PY' &
import functools, http.server, os, sys
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args): pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=sys.argv[1]))
open(sys.argv[2] + ".part", "w").write(str(server.server_address[1]))
os.rename(sys.argv[2] + ".part", sys.argv[2])
server.serve_forever()
PY
server=$!
trap 'kill $server 2>/dev/null' EXIT
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")

manifest() {  # download(true/false)
  echo '{ "product": "Benchmark", "pageOrder": ["progress", "finish"], "downloadPrefix": "http://127.0.0.1:'"$port"'/data/", "files": ['
  for i in $(seq 1 8); do
    sep=,; [ "$i" = 8 ] && sep=
    if [ "$1" = true ]; then echo "  {\"source\": \"src/file$i.bin\", \"path\": \"file$i.bin\", \"flags\": [\"download\"]}$sep"
    else echo "  {\"source\": \"src/file$i.bin\", \"path\": \"file$i.bin\"}$sep"; fi
  done
  echo '] }'
}
manifest false > "$work/packaged.json"
manifest true > "$work/downloaded.json"
"$tool" build "$work/packaged.json" -o "$work/packaged.exe" >/dev/null
"$tool" build "$work/downloaded.json" -o "$work/downloaded.exe" >/dev/null 2>&1
cp "$work/downloaded-download"/*.bin "$work/site/data/"

best() {  # setup -> best wall time in milliseconds over three runs
  local best_ms=0 start end ms
  for _ in 1 2 3; do
    rm -rf "$work/machine"
    "$tool" machine new "$work/machine" >/dev/null
    start=$(date +%s%N)
    "$tool" run "$1" --machine "$work/machine" >"$work/run.out" 2>&1 || { cat "$work/run.out"; exit 1; }
    end=$(date +%s%N)
    ms=$(((end - start) / 1000000))
    if [ $best_ms = 0 ] || [ $ms -lt $best_ms ]; then best_ms=$ms; fi
  done
  echo "$best_ms"
}
packaged=$(best "$work/packaged.exe")
downloaded=$(best "$work/downloaded.exe")
echo "64 MB in 8 files, data in the setup file:      ${packaged} ms"
echo "64 MB in 8 files, downloaded from 127.0.0.1:   ${downloaded} ms ($(( 64 * 1000 / (downloaded > packaged ? downloaded - packaged : 1) )) MB/s for the transfers)"
