#!/usr/bin/env bash
# DLLs planted beside the installer never run. Installers run from the download folder, where
# anyone's DLL can lie: a copy of each library a program may look for in its own folder
# (build/win32/planted, each one leaves a marker file beside itself when it is loaded) is put
# beside setup.exe, a real package is installed through the whole wizard (walked by
# wizard_driver.exe), and no marker may appear.
#
# Wine prefers its built-in libraries, which would hide the fault; WINEDLLOVERRIDES "n,b" makes
# it look for a DLL file first, in the program's folder first, as Windows does for a library that
# is not a KnownDLL. A control program that loads each library by bare name must pick every
# planted copy up, or the check proves nothing.
#   dll_planting.sh STATE WIN32_DIR VIZODIZ
set -u
state=$1
win32=$2
tool=$3
# shellcheck disable=SC1091
. "$state/env"
product='Planting Check'
installed="$WINEPREFIX/drive_c/Program Files/$product"
work=$(mktemp -d)
trap 'rm -rf "$work" "$installed"' EXIT

names=()
for dll in "$win32"/planted/*.dll; do
  [ -e "$dll" ] || { echo "FAIL: no planted DLLs in $win32/planted"; exit 1; }
  names+=("$(basename "$dll" .dll)")
done
overrides="$WINEDLLOVERRIDES;$(IFS=,; echo "${names[*]}")=n,b"

plant() { cp "$win32"/planted/*.dll "$1/"; }
markers() { ls "$1" | sed -n 's/-loaded\.txt$//p' | sort | tr '\n' ' '; }

# The control: every planted DLL is loaded by bare name from the folder of the program.
mkdir "$work/control"
plant "$work/control"
cp "$win32/naive_loader.exe" "$work/control/"
(cd "$work/control" && WINEDLLOVERRIDES=$overrides timeout 120 wine naive_loader.exe "${names[@]/%/.dll}" \
  >/dev/null 2>&1)
wineserver -w
control=$(markers "$work/control")
echo "control (bare names): ${control:-nothing loaded}"
fail=0
for name in "${names[@]}"; do
  case " $control" in
    *" $name "*) ;;
    *) echo "FAIL: the control did not load the planted $name.dll, so this check cannot tell for it"; fail=1 ;;
  esac
done
[ $fail = 0 ] || exit 1

# The installer, beside the same DLLs, through the whole wizard. The driver runs from a folder of
# its own, so nothing it loads itself can be taken for the stub's.
printf 'installed beside nothing planted\n' > "$work/tool.txt"
printf '{ "product": "%s", "files": ["tool.txt"] }\n' "$product" > "$work/planting.json"
mkdir "$work/setup" "$work/driver" "$work/shots"
"$tool" build "$work/planting.json" -o "$work/setup/setup.exe" --stub "$win32/vizodiz-stub.exe" >"$work/build.out" 2>&1 ||
  { cat "$work/build.out"; echo "FAIL: the package was not built"; exit 1; }
plant "$work/setup"
cp "$win32/wizard_driver.exe" "$work/driver/"
(cd "$work/driver" && WINEDLLOVERRIDES=$overrides timeout 150 wine wizard_driver.exe \
  "$(winepath -w "$work/setup/setup.exe")" "$(winepath -w "$work/shots")") >"$work/walk.out" 2>"$work/walk.err"
driver_status=$?
wineserver -w
stub=$(markers "$work/setup")
echo "stub: ${stub:-nothing loaded}"
echo "wizard: $(grep -c '^  screen:$' "$work/walk.out") pages, $(tr -d '\r' <"$work/walk.out" | grep '^exit code' || echo 'no exit code')"

# The run must have been a whole one, or a DLL loaded late (by a later page, by the installation)
# would go unseen.
if [ "$driver_status" != 0 ] || ! tr -d '\r' <"$work/walk.out" | grep -qx 'exit code: 0'; then
  echo "FAIL: the wizard did not run to its end (driver status $driver_status)"
  cat "$work/walk.out"
  sort "$work/walk.err" | uniq -c | head -20
  fail=1
fi
[ -f "$installed/tool.txt" ] || { echo "FAIL: the package's file was not installed"; fail=1; }
[ -z "$stub" ] || { echo "FAIL: the stub loaded planted DLLs: $stub"; fail=1; }
[ $fail = 0 ] && echo ok
exit $fail
