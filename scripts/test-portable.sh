#!/usr/bin/env bash
# Builds everything but the window with the portable arithmetic forced on x86-64
# (build-portable) and runs every test there, the fidelity tests against MPFR included. The
# window shows what the display library gives it, which these tests cover already.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-portable -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELKARO_PORTABLE_EXT80=ON -DVELKARO_WINDOW=OFF -DVELKARO_BENCH=OFF "$@" >/dev/null
cmake --build build-portable -j2
ctest --test-dir build-portable --output-on-failure -j2
