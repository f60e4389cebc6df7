#!/usr/bin/env bash
# A branded setup file from the real stub, end to end on the host: `vizodiz build` with the
# setup icon and the version texts; binutils' windres reads the resources back (the icon group
# 800 with the icon file's images, the version block, the stub's manifest kept); `vizodiz info`
# shows them; the setup file installs on a simulated machine; osslsigncode signs it with a
# throwaway self-signed key and verifies the signature; the signed file installs again and
# `vizodiz info` shows its certificate table.
#   branded_signed.sh VIZODIZ STUB
set -u
tool=$1
stub=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail=0
problem() { echo "FAIL: $*"; fail=1; }
for program in osslsigncode openssl i686-w64-mingw32-windres convert; do
  command -v "$program" >/dev/null || { echo "FAIL: $program is not installed (scripts/setup.sh)"; exit 1; }
done

printf 'branded\n' > "$dir/a.txt"
convert -size 48x48 xc:'#c02060' -define icon:auto-resize=48,32,16 "$dir/brand.ico" || exit 1
cat > "$dir/brand.json" <<'JSON'
{
  "product": "Brand Round Trip",
  "publisher": "Round Trip Ltd",
  "version": "4.3.2.1",
  "description": "Round trip installer",
  "copyright": "(c) 2026 Round Trip Ltd",
  "setupIcon": "brand.ico",
  "files": ["a.txt"]
}
JSON
"$tool" build "$dir/brand.json" -o "$dir/setup.exe" --stub "$stub" >/dev/null || exit 1

# What windres, an independent reader, finds in the image.
i686-w64-mingw32-windres -i "$dir/setup.exe" -O rc -o "$dir/setup.rc" 2>"$dir/windres.err" ||
  { cat "$dir/windres.err"; problem "windres cannot read the resources"; }
for line in '800 14 /\* RT_GROUP_ICON \*/' 'Has 3 elements' '"\\060\\060\\000\\000", 1, 32' \
            ' FILEVERSION 4, 3, 2, 1' ' PRODUCTVERSION 4, 3, 2, 1' \
            'VALUE "CompanyName", "Round Trip Ltd"' 'VALUE "FileDescription", "Round trip installer"' \
            'VALUE "LegalCopyright", "(c) 2026 Round Trip Ltd"' 'VALUE "OriginalFilename", "setup.exe"' \
            'VALUE "ProductName", "Brand Round Trip"' 'VALUE "Translation", 0x409, 1200' \
            'requireAdministrator'; do
  grep -q -- "$line" "$dir/setup.rc" || problem "windres shows no '$line'"
done
grep -q 'vizodiz installer' "$dir/setup.rc" && problem "the stub's own product name is still there"

# The same through `vizodiz info`.
"$tool" info "$dir/setup.exe" > "$dir/info.txt" || { cat "$dir/info.txt"; problem "vizodiz info fails"; }
for line in 'icon  *group 800, 3 image(s)' '^    48x48, 32 bits per pixel' '^    16x16, 32 bits per pixel' \
            'file version  *4.3.2.1' 'ProductName  *"Brand Round Trip"' 'CompanyName  *"Round Trip Ltd"' \
            'signature  *none'; do
  grep -q -- "$line" "$dir/info.txt" || problem "vizodiz info shows no '$line'"
done

install() {  # setup-file
  rm -rf "$dir/machine"
  "$tool" machine new "$dir/machine" >/dev/null || exit 1
  "$tool" run "$1" --machine "$dir/machine" > "$dir/run.out" 2>&1
  local code=$?
  local installed
  installed=$(find "$dir/machine/drives/c" -ipath '*/Brand Round Trip/a.txt' -print -quit)
  echo "vizodiz run $(basename "$1"): exit $code, installed: ${installed:+yes}"
  if [ $code != 0 ] || [ -z "$installed" ] || ! cmp -s "$installed" "$dir/a.txt"; then
    cat "$dir/run.out"
    problem "$(basename "$1") did not install on the simulated machine"
  fi
}
install "$dir/setup.exe"

openssl req -x509 -newkey rsa:2048 -nodes -keyout "$dir/key.pem" -out "$dir/cert.pem" -days 2 \
  -subj "/CN=vizodiz test publisher" >/dev/null 2>&1 || { echo "FAIL: openssl made no key"; exit 1; }
osslsigncode sign -certs "$dir/cert.pem" -key "$dir/key.pem" -n "Brand Round Trip" \
  -in "$dir/setup.exe" -out "$dir/signed.exe" >"$dir/sign.out" 2>&1 || { cat "$dir/sign.out"; exit 1; }
osslsigncode verify -CAfile "$dir/cert.pem" -in "$dir/signed.exe" >"$dir/verify.out" 2>&1 ||
  { cat "$dir/verify.out"; problem "the signature does not verify"; }
install "$dir/signed.exe"
"$tool" info "$dir/signed.exe" > "$dir/info.txt" || { cat "$dir/info.txt"; problem "vizodiz info fails on the signed file"; }
grep -q 'signature  *a certificate table at offset [0-9]*, [0-9]* bytes, after the package' "$dir/info.txt" ||
  problem "vizodiz info shows no certificate table: $(grep signature "$dir/info.txt")"
[ $fail = 0 ] && echo ok || echo FAIL
exit $fail
