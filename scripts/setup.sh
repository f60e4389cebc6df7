#!/usr/bin/env bash
# Installs everything both builds and all tests need on a Debian 12 machine, as root.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

need_pkgs=(
  build-essential cmake ninja-build pkg-config dpkg-dev file clang libclang-rt-14-dev
  zlib1g-dev libbz2-dev libgtest-dev nlohmann-json3-dev
  libcurl4-openssl-dev libcpp-httplib-dev
  mingw-w64
  wine wine32:i386 fonts-wine xvfb x11-apps imagemagick
  liblnk-utils fonts-dejavu-core
  wixl msitools
  osslsigncode
)

missing=()
for p in "${need_pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

# The bzip2 sources for the mingw build come from Debian's source package.
src_list=/etc/apt/sources.list.d/vizodiz-deb-src.sources
need_src=0
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  need_src=1
fi

if [ ${#missing[@]} -gt 0 ] || [ $need_src = 1 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
  fi
  if [ $need_src = 1 ]; then
    as_root tee "$src_list" >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  fi
  as_root apt-get update -qq
  if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
fi
echo "setup: all packages present"
