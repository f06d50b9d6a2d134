#!/usr/bin/env bash
# Installs what is missing, builds everything but the window with the portable arithmetic
# forced on x86-64 (build-portable, preset portable) and runs every test there, the fidelity
# tests against MPFR included. The window shows what the display library gives it, which these
# tests cover already. Extra arguments go to CMake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
velkaro_deps
velkaro_configure portable "$@"
velkaro_build portable
velkaro_test portable
