#!/usr/bin/env bash
# Runs a program on a virtual X server of its own, one that picks its display itself, so that
# tests running at the same time never share one (scripts/lib.sh).
#   on_x_server.sh PROGRAM [ARGUMENT...]
set -euo pipefail
source "$(dirname "$(realpath "$0")")/../../scripts/lib.sh"
velkaro_xvfb 1280x800x24
# Under the address sanitizer, the X keyboard library's own strndup of the server's keymap
# reads up to its length argument, which the strict string checks flag; that is not ours.
# Its leak check skips the one block D-Bus's client library keeps (x_server_leaks.supp).
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0
export LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$(realpath "$0")")/x_server_leaks.supp
"$@"
