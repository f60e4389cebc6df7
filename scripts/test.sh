#!/usr/bin/env bash
# Sets up the machine, builds both targets and runs every test: host, stub image and Wine.
# Extra arguments go to ctest (for example: -L host, -R CommandLine).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
cd build
ctest --output-on-failure -j2 "$@"
