#!/usr/bin/env bash
# A branded setup file under Wine, before and after signing: `vizodiz build` writes the
# publisher's icon and version resource into the stub's copy; osslsigncode signs the result
# with a throwaway self-signed key (the signature goes after the package, at the end of the
# file). Windows must read the version texts, the numbers and the icon (version_probe.exe,
# through GetFileVersionInfoW, VerQueryValueW and FindResourceW), and the signed file must
# still find its package and install: the wizard driver walks it to the end and the file is
# on drive C.
set -u
state=$1
win32=$2
tool=$3
# shellcheck disable=SC1091
. "$state/env"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
problem() { echo "FAIL: $*"; fail=1; }
command -v osslsigncode >/dev/null || { echo "FAIL: osslsigncode is not installed (scripts/setup.sh)"; exit 1; }

printf 'installed by a signed setup file\n' > "$work/a.txt"
convert -size 48x48 xc:'#2060c0' -define icon:auto-resize=48,32,16 "$work/brand.ico" || exit 1
cat > "$work/brand.json" <<'JSON'
{
  "product": "Brand Check",
  "publisher": "Brand Software Ltd",
  "version": "2.5.1.7 beta",
  "description": "Brand Check installer",
  "copyright": "© 2026 Brand Software – all rights reserved",
  "setupIcon": "brand.ico",
  "files": ["a.txt"]
}
JSON
"$tool" build "$work/brand.json" -o "$work/setup.exe" --stub "$win32/vizodiz-stub.exe" >/dev/null || exit 1
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" -days 2 \
  -subj "/CN=vizodiz test publisher" >/dev/null 2>&1 || { echo "FAIL: openssl made no key"; exit 1; }
osslsigncode sign -certs "$work/cert.pem" -key "$work/key.pem" -n "Brand Check" \
  -in "$work/setup.exe" -out "$work/signed.exe" >"$work/sign.out" 2>&1 || { cat "$work/sign.out"; exit 1; }
osslsigncode verify -CAfile "$work/cert.pem" -in "$work/signed.exe" >"$work/verify.out" 2>&1 ||
  { cat "$work/verify.out"; problem "the signature does not verify"; }

expected="file version: 2.5.1.7
product version: 2.5.1.7
translation: 0409 04b0
CompanyName: Brand Software Ltd
FileDescription: Brand Check installer
FileVersion: 2.5.1.7 beta
LegalCopyright: © 2026 Brand Software – all rights reserved
OriginalFilename: setup.exe
ProductName: Brand Check
ProductVersion: 2.5.1.7 beta
icons: 1
icon group 800: 48x48 32 bits 32x32 32 bits 16x16 32 bits"
for program in setup.exe signed.exe; do
  got=$(cd "$work" && timeout 60 wine "$win32/version_probe.exe" "$program" 2>/dev/null | tr -d '\r')
  echo "$program:"
  sed 's/^/  /' <<<"$got"
  [ "$got" = "$expected" ] || problem "$program: Windows reads other resources than the manifest gave:
$(diff <(echo "$expected") <(echo "$got"))"
done

# The signed file installs: the wizard is walked to its end and the file is where it belongs.
(cd "$work" && timeout 100 wine "$win32/wizard_driver.exe" "$(winepath -w "$work/signed.exe")" \
  "$(winepath -w "$work/shots")") >"$work/walk.out" 2>&1
wineserver -w
code=$(grep -a '^exit code:' "$work/walk.out" | tr -d '\r')
echo "wizard walk of signed.exe: $code"
[ "$code" = 'exit code: 0' ] || { cat "$work/walk.out"; problem "the signed setup file did not install"; }
installed=$(find "$WINEPREFIX/drive_c" -ipath '*/Brand Check/a.txt' -print -quit)
if [ -z "$installed" ] || ! cmp -s "$installed" "$work/a.txt"; then
  problem "a.txt is not installed from the signed setup file"
fi
[ -n "$installed" ] && rm -rf "$(dirname "$installed")"
[ $fail = 0 ] && echo ok || echo FAIL
exit $fail
