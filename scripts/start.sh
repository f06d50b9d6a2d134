#!/usr/bin/env bash
# Installs what is missing, builds the calculator in build/ (preset main, the one test.sh
# builds) and starts its window, which needs a display: run it in a desktop session (X11 or
# Wayland).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  echo "start.sh: no display (DISPLAY and WAYLAND_DISPLAY are unset): the window needs one" >&2
  exit 1
fi
velkaro_deps
velkaro_configure main
velkaro_build main Velkaro2
exec ./build/window/Velkaro2 "$@"
