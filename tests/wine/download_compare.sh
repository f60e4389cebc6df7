#!/usr/bin/env bash
# Downloaded files through the system's WinINet: the real stub under Wine fetches the data files
# of a package from a web server that this test runs on 127.0.0.1 at a port the system picks,
# and installs the same files as `vizodiz run` on a simulated machine fetching from the same
# server. The package has a file in its own data, a large downloaded file and two downloaded
# files that share one data file, which each side fetches once, and a new version of the large
# file as a patch entry whose base is the downloaded file (its data fetched once all the same).
# Then the large file's data file
# is taken off the server: both sides stop with status 16 and the same address on the finish
# page. Neither side leaves its download folder in its temporary folder.
#   download_compare.sh STATE WIN32_DIR VIZODIZ ARTIFACTS_DIR
set -u
state=$1
win32=$2
tool=$3
artifacts_base=$4
artifacts=$artifacts_base
# shellcheck disable=SC1091
. "$state/env"
work=$(mktemp -d)
# shellcheck source=tests/wine/walk_common.sh
. "$(dirname "$0")/walk_common.sh"
server_pid=
stop_server() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null; }
trap 'stop_server; walk_cleanup' EXIT
fail=0
problem() { echo "FAIL: $*"; fail=1; }

# The server: the files below $work/site, each request logged with its path and answer.
mkdir -p "$work/site/data"
python3 - "$work/site" "$work/port" "$work/requests.log" <<'PY' &
import functools, http.server, os, sys
site, port_file, log_file = sys.argv[1:4]
class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, format, *args):
        with open(log_file, "a") as log:
            log.write("%s %s\n" % (self.path, args[1] if len(args) > 1 else "-"))
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=site))
with open(port_file + ".part", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(port_file + ".part", port_file)
server.serve_forever()
PY
server_pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || { echo "FAIL: the test web server did not start"; exit 1; }
port=$(cat "$work/port")
prefix="http://127.0.0.1:$port/data/"

mkdir -p "$work/src"
printf 'in the package itself\r\n' > "$work/src/local.txt"
head -c 70000 /dev/urandom > "$work/src/big.bin"
# A new version of the large file, installed as a patch against the downloaded one.
{ head -c 30000 "$work/src/big.bin"; printf 'an inserted line\r\n'; tail -c +30001 "$work/src/big.bin"; } > "$work/src/big2.bin"
printf 'the same data for two files\n' > "$work/src/shared.txt"
cat > "$work/download.json" <<JSON
{
  "product": "Download Tool",
  "defaultFolder": "C:\\\\Download Tool",
  "downloadPrefix": "$prefix",
  "pageOrder": ["welcome", "progress", "finish"],
  "files": [
    { "source": "src/local.txt", "path": "local.txt" },
    { "source": "src/big.bin", "path": "big.bin", "flags": ["download"] },
    { "source": "src/shared.txt", "path": "one.txt", "flags": ["download"] },
    { "source": "src/shared.txt", "path": "two.txt", "flags": ["download"] },
    { "path": "big2.bin", "patch": { "base": "big.bin", "result": "src/big2.bin" } }
  ]
}
JSON
"$tool" build "$work/download.json" -o "$work/setup.exe" --stub "$win32/vizodiz-stub.exe" >"$work/build.out" 2>&1 ||
  { cat "$work/build.out"; echo "FAIL: the package was not built"; exit 1; }
grep -qF "publish the files of $work/setup-download at $prefix" "$work/build.out" ||
  problem "the builder does not name the address of the data files: $(cat "$work/build.out")"
grep -qF "warning: 'downloadPrefix' is plain http://" "$work/build.out" || problem "the builder does not warn about plain http"
cp "$work/setup-download"/*.bin "$work/site/data/"
[ "$(find "$work/site/data" -name '*.bin' | wc -l)" = 2 ] || problem "the two files with the same data do not share one data file"
big_bin=$(find "$work/site/data" -name '*.bin' -size +60k -printf '%f\n')

names=(local.txt big.bin one.txt two.txt big2.bin)
wine_folder="$WINEPREFIX/drive_c/Download Tool"
wine_temp=$(winepath -u "$(wine cmd /c echo '%TEMP%' 2>/dev/null | tr -d '\r')" 2>/dev/null)
[ -n "$wine_temp" ] || { echo "FAIL: no temporary folder under Wine"; exit 1; }
sim_temp() { find "$work/machine/drives/c" -maxdepth 6 -type d -iname temp | head -n 1; }

# Requests for a path in the server's log so far.
requests() { grep -c "^/data/$1 " "$work/requests.log" 2>/dev/null; }

for case in good missing; do
  echo "---- $case"
  rm -rf "$wine_folder" "$work/machine" "${wine_temp:?}"/zuvozu*
  : > "$work/requests.log"
  [ $case = missing ] && rm -f "$work/site/data/$big_bin"

  artifacts=$artifacts_base/$case  # the pictures of the pages, and both transcripts
  walk_under_wine
  cp "$work/wine.out" "$artifacts/wine-transcript.txt"
  wine_requests=$(requests "$big_bin")
  : > "$work/requests.log"
  walk_simulated
  cp "$work/sim.out" "$artifacts/sim-transcript.txt"
  sim_requests=$(requests "$big_bin")

  wine_exit=$(tr -d '\r' <"$work/wine.out" | sed -n 's/^exit code: //p')
  sim_exit=$(sed -n 's/^exit code: //p' "$work/sim.out")
  echo "exit codes: wine ${wine_exit:-none}, simulated ${sim_exit:-none}; requests for $big_bin: wine $wine_requests, simulated $sim_requests"
  ls "$wine_temp" | grep -qi '^zuvozu' && problem "$case: the download folder is left in Wine's temporary folder"
  ls "$(sim_temp)" | grep -qi '^zuvozu' && problem "$case: the download folder is left on the simulated machine"
  # What each side's finish page says.
  finish() { tr -d '\r' <"$1" | awk '/rich text 1000 "The installation could not be completed:/ { on = 1 } on { print } on && /"( \(disabled\))?$/ { exit }'; }
  if [ $case = good ]; then
    [ "$wine_exit" = 0 ] || { problem "the stub did not end with exit code 0 under Wine"; cat "$work/wine.out"; }
    [ "$sim_exit" = 0 ] || { problem "the simulated run did not end with exit code 0"; cat "$work/sim.out"; }
    [ "$wine_requests" = 1 ] && [ "$sim_requests" = 1 ] || problem "each side fetches the large data file once"
    for name in "${names[@]}"; do
      src=$work/src/$name
      [ "$name" = one.txt ] || [ "$name" = two.txt ] && src=$work/src/shared.txt
      cmp -s "$src" "$wine_folder/$name" || problem "$name under Wine is not its source"
      cmp -s "$src" "$work/machine/drives/c/Download Tool/$name" || problem "$name on the simulated machine is not its source"
    done
  else
    expected="http://127.0.0.1:$port/data/$big_bin"
    [ "$wine_exit" = 16 ] || problem "a missing data file ends the stub under Wine with ${wine_exit:-nothing}, not 16"
    [ "$sim_exit" = 16 ] || problem "a missing data file ends the simulated run with ${sim_exit:-nothing}, not 16"
    finish "$work/wine.out" | grep -qF "$expected" || problem "the finish page under Wine does not name $expected"
    diff -u --label wine --label simulated <(finish "$work/wine.out") <(finish "$work/sim.out") ||
      problem "the finish pages differ"
    [ -e "$wine_folder/local.txt" ] && problem "the stub installed a file before the downloads were done"
  fi
done
exit $fail
