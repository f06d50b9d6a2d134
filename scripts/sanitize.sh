#!/usr/bin/env bash
# Installs what is missing, builds everything but the benchmarks and tools with the address and
# undefined-behaviour sanitizers (build-asan, preset asan) and runs every test there; then
# builds everything but the window, the benchmarks and tools on the portable back end under the
# same sanitizers (build-asan-portable, preset asan-portable) and runs every test there. Both
# run the tests whole, the random sweeps of the fidelity tests included.
# Extra arguments go to both configure steps (for example -DVELKARO_WINDOW=OFF).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
velkaro_deps

# Any finding fails its test: undefined behaviour stops the process (the build already makes
# every check fatal) and prints where it happened; leaks fail the test too (UBSAN_OPTIONS and
# ASAN_OPTIONS of the test presets). The window's tests on Qt's offscreen platform report no
# leaks of Qt's own, so leak checking stays on for them.
velkaro_configure asan "$@"
velkaro_build asan
velkaro_test asan

# The portable back end under the same checks: there every step of the arithmetic is integer
# code of our own. The window adds nothing the engine's, display's and CLI's tests lack here.
velkaro_configure asan-portable "$@"
velkaro_build asan-portable
velkaro_test asan-portable
