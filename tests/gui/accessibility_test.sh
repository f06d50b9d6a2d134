#!/usr/bin/env bash
# Runs accessibility_test.py against the real window on a private X display and D-Bus session
# with its own accessibility bus, as a desktop with a screen reader has them.
# Usage: accessibility_test.sh path/to/Velkaro2
set -euo pipefail
here=$(dirname "$(realpath "$0")")
program=$(realpath "$1")

if [ "${2:-}" != "--inside" ]; then
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM
  # A display of its own (scripts/lib.sh). -noreset: the server would reset when its first
  # client (the bus launcher) leaves, and refuse the window that connects in that moment.
  source "$here/../../scripts/lib.sh"
  velkaro_xvfb 1280x800x24 -noreset
  dbus-run-session -- bash "$0" "$program" --inside
  exit
fi

/usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher=$!
trap 'kill "$launcher" 2>/dev/null || true' EXIT
# Debian's python3, which has pyatspi, even where another python3 comes first in PATH.
/usr/bin/python3 "$here/accessibility_test.py" "$program"
