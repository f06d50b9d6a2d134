#!/usr/bin/env bash
# Photographs a built Velkaro2 on a virtual X display: widens the window until every control
# shows, types an expression, presses Enter and writes the window's picture as a PNG.
# Usage: scripts/screenshot.sh path/to/Velkaro2 [out.png]        (default: docs/screenshot.png)
set -euo pipefail

if [ "${1:-}" = "--inside" ]; then
  # Runs on the virtual display that xvfb-run started.
  program=$2 out=$3
  "$program" &
  pid=$!
  trap 'kill "$pid" 2>/dev/null || true' EXIT
  wid=""
  for _ in $(seq 50); do
    wid=$(xdotool search --onlyvisible --name '^Velkaro 2$' 2>/dev/null | head -n 1) && [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || { echo "screenshot: the window did not appear" >&2; exit 1; }
  sleep 0.5
  # Wide enough for the two labels, which end 934 pixels from the left.
  xdotool windowmove "$wid" 0 0
  xdotool windowsize "$wid" 944 84
  xdotool windowfocus --sync "$wid"
  sleep 0.3
  xdotool type --delay 40 '(1+sqrt(5))/2 ;golden ratio'
  xdotool key Return
  sleep 0.5
  root=$(mktemp --suffix=.png)
  import -window root "$root"
  eval "$(xdotool getwindowgeometry --shell "$wid")"  # sets X, Y, WIDTH, HEIGHT
  convert "$root" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out"
  rm -f "$root"
  exit 0
fi

program=$(realpath "${1:?usage: screenshot.sh path/to/Velkaro2 [out.png]}")
out=$(realpath -m "${2:-$(dirname "$0")/../docs/screenshot.png}")
# A copy in a fresh folder, so the run neither reads nor writes the build's history file.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/Velkaro2"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
xvfb-run -a -s "-screen 0 1280x800x24" "$0" --inside "$work/Velkaro2" "$out"
echo "screenshot: wrote $out"
