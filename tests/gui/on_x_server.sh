#!/usr/bin/env bash
# Runs a program on a virtual X server of its own, one that picks its display itself, so that
# tests running at the same time never share one (scripts/lib.sh).
#   on_x_server.sh PROGRAM [ARGUMENT...]
set -euo pipefail
source "$(dirname "$(realpath "$0")")/../../scripts/lib.sh"
velkaro_xvfb 1280x800x24
"$@"
