#!/usr/bin/env bash
# Sets up the machine, builds both targets and runs every test: host, stub image and Wine;
# then the host tests again with AddressSanitizer and UndefinedBehaviorSanitizer, and bounded
# fuzzing runs of the loader, of a whole installation, of the markup, of the font name
# reader, of the patch reader and of the uninstall log reader. Extra arguments go to both
# ctest runs (for example: -L host).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
(cd build && ctest --output-on-failure -j2 "$@")

echo
echo "== the host tests with the sanitizers"
if [ ! -f build/sanitize/CMakeCache.txt ]; then
  CC=clang CXX=clang++ cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DVIZODIZ_WITH_STUB=OFF -DVIZODIZ_SANITIZE=ON >/dev/null
fi
cmake --build build/sanitize -- -j"$(nproc)" | { grep -vE '^\[[0-9]+/[0-9]+\]' || true; }
cd build/sanitize
ctest --output-on-failure -j2 "$@"
