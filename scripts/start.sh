#!/usr/bin/env bash
# Installs what is missing, builds the calculator and starts its window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target Velkaro2
exec ./build/window/Velkaro2 "$@"
