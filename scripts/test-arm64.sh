#!/usr/bin/env bash
# Installs what is missing, builds the engine, the display library, velkaro2-cli and their
# tests for ARM64 with Debian's cross compiler (build-arm64, preset arm64) and runs the tests
# under qemu-aarch64. Extra arguments go to CMake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
velkaro_deps
velkaro_configure arm64 "$@"
velkaro_build arm64
# qemu-user now and then leaves a guest thread waiting forever (a join, or a child that never
# returns from the C library's fork): the preset stops a test that hangs after a minute and
# runs it once more (--timeout 60 --repeat after-timeout:2). A test that fails, fails; one that
# hangs twice, fails too.
velkaro_test arm64
