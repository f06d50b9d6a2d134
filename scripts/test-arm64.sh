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
# Every test runs here, the saver's thread, the prompt on a pseudo-terminal and its signals
# included: the programs run on multiarch's C library and line editor (install-deps.sh), since
# the cross compiler's own C library hangs under qemu-user in the first thread or fork. Should a
# test hang all the same, the preset stops it after a minute and runs it once more (--timeout 60
# --repeat after-timeout:2); one that fails, fails, and one that hangs twice fails too.
velkaro_test arm64
