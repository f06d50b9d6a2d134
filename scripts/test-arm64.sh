#!/usr/bin/env bash
# Builds the engine, the display library, velkaro2-cli and their tests for ARM64 with Debian's
# cross compiler (build-arm64) and runs the tests under qemu-aarch64. Extra arguments go to
# CMake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-arm64 -G Ninja --toolchain cmake/aarch64-linux-gnu.cmake \
  -DCMAKE_BUILD_TYPE=Release -DVELKARO_BENCH=OFF "$@" >/dev/null
cmake --build build-arm64 -j2
# A hung test under the emulator fails after five minutes rather than holding CI for 25.
ctest --test-dir build-arm64 --output-on-failure -j2 --timeout 300
