#!/usr/bin/env bash
# The platform layer's registry calls do under Wine what they do on a simulated 32-bit NT
# machine: registry_probe.exe and registry_probe_sim print the same result for every call, and
# the keys and values `wine reg query` finds afterwards are those of the registry.reg the
# simulated machine wrote.
set -u
state=$1
win32=$(cd "$2" && pwd)
sim=$3
# shellcheck disable=SC1091
. "$state/env"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A run before this one may have left its keys.
for root in HKLM HKCU; do wine reg delete "$root\\Software\\Vizodiz Probe" /f >/dev/null 2>&1; done

(cd "$work" && timeout 120 wine "$win32/registry_probe.exe") 2>"$work/wine.err" | tr -d '\r' >"$work/wine.txt"
"$sim" "$work/machine" "$work/sim-keys.txt" >"$work/sim.txt" || { echo "FAIL: registry_probe_sim"; exit 1; }
grep -q '^set InstallDir: 0$' "$work/wine.txt" || { echo "FAIL: the probe did not run under Wine"; cat "$work/wine.txt" "$work/wine.err"; exit 1; }

fail=0
echo "calls: $(wc -l <"$work/sim.txt") results"
diff -u --label wine --label simulated "$work/wine.txt" "$work/sim.txt" || { echo "FAIL: the calls' results differ"; fail=1; }

# `reg query /s` output as lines "LABEL\SUBKEY" and "LABEL\SUBKEY<tab>NAME<tab>TYPE<tab>DATA",
# the key names relative to the probe's root key.
keys() {  # LABEL FULL_ROOT_NAME
  wine reg query "$1\\Software\\Vizodiz Probe" /s | tr -d '\r' | awk -v label="$1" -v root="$2\\Software\\Vizodiz Probe" '
    BEGIN { n = length(root) }
    /^$/ { next }
    /^    / {
      line = substr($0, 5); i = index(line, "    "); name = substr(line, 1, i - 1); rest = substr(line, i + 4)
      j = index(rest, "    "); type = j ? substr(rest, 1, j - 1) : rest; data = j ? substr(rest, j + 4) : ""
      print label key "\t" name "\t" type "\t" data; next
    }
    {
      if (tolower(substr($0, 1, n)) != tolower(root)) { print "unexpected key " $0; next }
      key = substr($0, n + 1)
      if (key != "") print label key
    }'
}
{ keys HKLM HKEY_LOCAL_MACHINE; keys HKCU HKEY_CURRENT_USER; } | LC_ALL=C sort >"$work/wine-keys.txt"
LC_ALL=C sort "$work/sim-keys.txt" >"$work/sim-keys.sorted"
echo "registry: $(wc -l <"$work/sim-keys.sorted") keys and values"
grep -q 'InstallDir' "$work/sim-keys.sorted" || { echo "FAIL: registry.reg holds none of the probe's values"; fail=1; }
diff -u --label "wine reg query" --label registry.reg "$work/wine-keys.txt" "$work/sim-keys.sorted" ||
  { echo "FAIL: the registries differ"; fail=1; }

[ $fail = 0 ] && echo ok || echo FAIL
exit $fail
