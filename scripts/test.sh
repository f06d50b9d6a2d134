#!/usr/bin/env bash
# Installs what is missing, builds everything (benchmarks included, so they keep compiling)
# and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKARO_PACKAGING=ON >/dev/null
cmake --build build -j2
ctest --test-dir build --output-on-failure -j2
