#!/usr/bin/env bash
# Runs accessibility_test.py against the real window on a private X display and D-Bus session
# with its own accessibility bus, as a desktop with a screen reader has them.
# Usage: accessibility_test.sh path/to/Velkaro2
set -euo pipefail
here=$(dirname "$(realpath "$0")")
program=$(realpath "$1")

if [ "${2:-}" != "--inside" ]; then
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM
  # A display number of its own, away from the low numbers desktops use; another X server
  # starting on the machine at the same moment may take it first, so it tries again.
  xvfb=""
  trap 'kill "$xvfb" 2>/dev/null || true' EXIT
  for _ in $(seq 20); do
    number=$((200 + RANDOM % 700))
    [ -e "/tmp/.X$number-lock" ] && continue
    # -noreset: the server would reset when its first client (the bus launcher) leaves, and
    # refuse the window that connects in that moment.
    Xvfb ":$number" -noreset -nolisten tcp -ac -screen 0 1280x800x24 2>/dev/null &
    xvfb=$!
    for _ in $(seq 50); do
      [ -S "/tmp/.X11-unix/X$number" ] && break
      kill -0 "$xvfb" 2>/dev/null || break
      sleep 0.1
    done
    [ -S "/tmp/.X11-unix/X$number" ] && kill -0 "$xvfb" 2>/dev/null && break
    xvfb=""
  done
  [ -n "$xvfb" ] || { echo "Xvfb did not start" >&2; exit 1; }
  DISPLAY=":$number" dbus-run-session -- bash "$0" "$program" --inside
  exit
fi

/usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher=$!
trap 'kill "$launcher" 2>/dev/null || true' EXIT
# Debian's python3, which has pyatspi, even where another python3 comes first in PATH.
/usr/bin/python3 "$here/accessibility_test.py" "$program"
