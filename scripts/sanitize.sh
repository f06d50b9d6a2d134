#!/usr/bin/env bash
# Builds everything with the address and undefined-behaviour sanitizers and runs every test,
# then the same without the window on the portable back end.
# Extra arguments go to CMake's configure step (for example -DVELKARO_WINDOW=OFF).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-asan -G Ninja -DVELKARO_SANITIZE=ON -DVELKARO_BENCH=OFF "$@" >/dev/null
cmake --build build-asan -j2

# Any finding fails its test: undefined behaviour stops the process (the build already makes
# every check fatal) and prints where it happened; leaks fail the test too. The window's tests
# on Qt's offscreen platform report no leaks of Qt's own, so leak checking stays on for them.
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
ctest --test-dir build-asan --output-on-failure -j2

# The portable back end under the same checks: there every step of the arithmetic is integer
# code of our own. The window adds nothing the engine's, display's and CLI's tests lack here.
cmake -S . -B build-asan-portable -G Ninja -DVELKARO_SANITIZE=ON -DVELKARO_PORTABLE_EXT80=ON \
  -DVELKARO_WINDOW=OFF -DVELKARO_BENCH=OFF "$@" >/dev/null
cmake --build build-asan-portable -j2
ctest --test-dir build-asan-portable --output-on-failure -j2
