#!/usr/bin/env bash
# Builds both targets into build/: the host tool and tests, and build/win32/vizodiz-stub.exe.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build -- -j"$(nproc)" | { grep -vE '^\[[0-9]+/[0-9]+\]' || true; }
