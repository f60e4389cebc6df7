#!/usr/bin/env bash
# vizodiz run + vizodiz restart: a file that another program holds open is replaced when Windows
# starts again. Until then the old file stays and its replacement waits beside it.
set -u
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
head -c 1012 /dev/zero | tr '\0' 'M' > "$dir/stub.bin"
cat > "$dir/m.json" <<'JSON'
{"product": "Tool", "defaultFolder": "C:\\Apps\\Tool", "pageOrder": ["welcome", "progress", "finish"],
 "files": [{"path": "busy.dll", "source": {"text": "new library"}},
           {"path": "free.txt", "source": {"text": "free"}},
           {"path": "after.exe", "source": {"text": "program"}, "run": {"moment": "afterInstall", "afterRestart": true}}]}
JSON
"$tool" build "$dir/m.json" -o "$dir/setup.exe" --stub "$dir/stub.bin" >/dev/null || exit 1
fail=0
for windows in 10 98; do
  m="$dir/m$windows"
  "$tool" machine new "$m" --windows $windows >/dev/null || exit 1
  mkdir -p "$m/drives/c/Apps/Tool"
  printf 'old library' > "$m/drives/c/Apps/Tool/busy.dll"
  python3 - "$m/machine.json" <<'PY'
import json, sys
p = sys.argv[1]; m = json.load(open(p)); m["in_use"] = ["C:\\Apps\\Tool\\busy.dll"]; json.dump(m, open(p, "w"))
PY
  out=$("$tool" run "$dir/setup.exe" --machine "$m" 2>&1)
  code=$?
  [ $code = 254 ] || { echo "FAIL ($windows): run exit status $code, expected 254 (-2: restart)"; echo "$out"; fail=1; }
  [ "$(cat "$m/drives/c/Apps/Tool/busy.dll")" = "old library" ] || { echo "FAIL ($windows): replaced before the restart"; fail=1; }
  [ "$(cat "$m/drives/c/Apps/Tool/busy.dll.\$\$A")" = "new library" ] || { echo "FAIL ($windows): no replacement waiting"; fail=1; }
  [ "$(cat "$m/drives/c/Apps/Tool/free.txt")" = "free" ] || { echo "FAIL ($windows): free.txt not installed"; fail=1; }
  grep -q '"event":"restart"' "$m/events.jsonl" || { echo "FAIL ($windows): Windows was not restarted"; fail=1; }
  out=$("$tool" restart --machine "$m" 2>&1) || { echo "FAIL ($windows): restart failed"; echo "$out"; fail=1; }
  [ "$(cat "$m/drives/c/Apps/Tool/busy.dll")" = "new library" ] || { echo "FAIL ($windows): not replaced at the restart"; echo "$out"; fail=1; }
  [ -e "$m/drives/c/Apps/Tool/busy.dll.\$\$A" ] && { echo "FAIL ($windows): the replacement is left over"; fail=1; }
  # The installer's copy, registered to run once, ran for real in resume mode and started the program.
  echo "$out" | grep -q '^  started (run once): DODarava000=".*_inst1.exe" /B1 /DEL: exit code 0$' ||
    { echo "FAIL ($windows): the resume copy did not run"; echo "$out"; fail=1; }
  echo "$out" | grep -q '"program":"C:\\\\Apps\\\\Tool\\\\after.exe"' ||
    { echo "FAIL ($windows): the program left to the restart did not start"; echo "$out"; fail=1; }
done
[ $fail = 0 ] && echo ok
exit $fail
