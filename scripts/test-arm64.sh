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
# qemu-user now and then leaves a guest thread waiting forever (a join, or a child that never
# returns from the C library's fork): a test that hangs is stopped after a minute and run once
# more. A test that fails, fails; one that hangs twice, fails too.
ctest --test-dir build-arm64 --output-on-failure -j2 --timeout 60 --repeat after-timeout:2
