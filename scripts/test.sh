#!/usr/bin/env bash
# Installs what is missing, builds everything (benchmarks and tools included, so they keep
# compiling) in build/ (preset main) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
velkaro_deps
velkaro_configure main
velkaro_build main
velkaro_test main
