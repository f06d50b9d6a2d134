#!/usr/bin/env bash
# Photographs a built Velkaro2 on a virtual X display under a small window manager (twm), frame
# included: the window at its default size after an Enter, then widened until every control
# shows. Writes window-default.png and window-wide.png. Installs what is missing first.
# Usage: scripts/screenshot.sh path/to/Velkaro2 [folder]                      (default: docs/)
set -euo pipefail
program=$(realpath "${1:?usage: screenshot.sh path/to/Velkaro2 [folder]}")
folder=$(realpath -m "${2:-$(dirname "$0")/../docs}")
cd "$(dirname "$0")/.."
source scripts/lib.sh
velkaro_deps

# Prints the geometry of the window manager's frame around client window $1, border included,
# as ImageMagick's crop geometry.
frame_geometry() {
  local frame
  frame=$(xwininfo -children -id "$1" | awk '/Parent window id/ {print $4}')
  xwininfo -id "$frame" | awk -F': *' '
    /Absolute upper-left X/ {x = $2} /Absolute upper-left Y/ {y = $2}
    /^ *Width/ {w = $2} /^ *Height/ {h = $2} /Border width/ {b = $2}
    END {printf "%dx%d+%d+%d\n", w + 2 * b, h + 2 * b, x - b, y - b}'
}

# Writes the picture of the frame around client window $1 to $2.
photograph() {
  local root
  root=$(mktemp --suffix=.png)
  import -window root "$root"
  convert "$root" -crop "$(frame_geometry "$1")" +repage "$2"
  rm -f "$root"
}

mkdir -p "$folder"
# A copy in a fresh folder, so the run neither reads nor writes the build's history file.
work=$(mktemp -d)
velkaro_at_exit "rm -rf $work"
cp "$program" "$work/Velkaro2"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY QT_SCALE_FACTOR

velkaro_xvfb 1280x800x24
velkaro_window_manager
velkaro_window_start "$work/Velkaro2"
wid=$(velkaro_window_id)
sleep 0.8
[ "$(xwininfo -children -id "$wid" | awk '/Parent window id/ {print $4}')" != \
  "$(xwininfo -root | awk '/Window id/ {print $4}')" ] ||
  velkaro_fail "the window manager did not frame the window"
# twm gives the focus to the window under the pointer.
xdotool mousemove --window "$wid" 40 10
xdotool windowfocus --sync "$wid"
sleep 0.3
xdotool type --delay 40 '(1+sqrt(5))/2 ;golden ratio'
xdotool key Return
sleep 0.5
photograph "$wid" "$folder/window-default.png"

# Wide enough for the two labels, which end 934 pixels from the left.
eval "$(xdotool getwindowgeometry --shell "$wid")"  # sets HEIGHT
xdotool windowmove "$wid" 20 60
xdotool windowsize "$wid" 944 "$HEIGHT"
xdotool mousemove --window "$wid" 40 10
sleep 0.8
photograph "$wid" "$folder/window-wide.png"
echo "screenshot: wrote $folder/window-default.png and $folder/window-wide.png"
