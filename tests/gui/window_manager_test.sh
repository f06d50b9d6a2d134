#!/usr/bin/env bash
# The real window under openbox, a window manager that offers maximise in every title bar
# whatever the window's hints say: a double click on the title bar maximises a plain window, and
# the calculator's comes back to its size, still above the others.
# Usage: window_manager_test.sh PATH-TO-Velkaro2
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "$(realpath "$0")")/../../scripts/lib.sh"

fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in Xvfb openbox xdotool xprop xwininfo xmessage stdbuf; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh)"
done

# Under the address sanitizer, the X keyboard library's own strndup of the server's keymap
# reads up to its length argument, which the strict string checks flag; the leak check skips
# the one block D-Bus's client library keeps. Neither is ours.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0
export LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$(realpath "$0")")/x_server_leaks.supp

work=$(mktemp -d /tmp/velkaro-wm-XXXXXX)
velkaro_at_exit "rm -rf $work"
velkaro_xvfb 1280x800x24
# openbox's own settings from /etc/xdg, none of a user's.
HOME=$work openbox --sm-disable >"$work/openbox.log" 2>&1 &
velkaro_at_exit "kill $! 2>/dev/null; wait $! 2>/dev/null"
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fail "openbox did not start"

state() { xprop -id "$1" _NET_WM_STATE; }
width() { xwininfo -id "$1" | awk '/Width:/ {print $2}'; }
size() { xwininfo -id "$1" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'; }

# Double-clicks the middle of a window's title bar, which openbox's default takes as maximise.
double_click_title() {
  local x y w top
  x=$(xwininfo -id "$1" | awk '/Absolute upper-left X:/ {print $4}')
  y=$(xwininfo -id "$1" | awk '/Absolute upper-left Y:/ {print $4}')
  w=$(width "$1")
  top=$(xprop -id "$1" _NET_FRAME_EXTENTS | awk -F', ' '{print $3}')
  [ -n "$top" ] && [ "$top" -gt 0 ] || fail "window $1 has no title bar: $(xprop -id "$1" _NET_FRAME_EXTENTS)"
  xdotool mousemove --sync $((x + w / 2)) $((y - top / 2)) click --repeat 2 --delay 100 1
}

# Waits up to 10 s for a command to succeed.
await() {
  for _ in $(seq 200); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}
maximised() { state "$1" | grep -q _NET_WM_STATE_MAXIMIZED_VERT; }

# The gesture itself, on a plain window: without this the test could not tell a refusal from a
# click that missed.
xmessage -name control "a plain window" 2>"$work/xmessage.log" &
control_pid=$!
velkaro_at_exit "kill $control_pid 2>/dev/null; wait $control_pid 2>/dev/null"
control=$(timeout 20 xdotool search --sync --onlyvisible --classname '^control$' | head -n 1) ||
  fail "xmessage did not appear: $(cat "$work/xmessage.log")"
await xprop -id "$control" _NET_FRAME_EXTENTS >/dev/null || fail "openbox did not frame xmessage"
double_click_title "$control"
await maximised "$control" || fail "a double click on a plain window's title bar did not maximise it"
kill "$control_pid"

VELKARO2_HISTORY=$work/Velkaro2.SAV QT_QPA_PLATFORM=xcb "$program" 2>"$work/stderr" &
window_pid=$!
velkaro_at_exit "kill $window_pid 2>/dev/null; wait $window_pid 2>/dev/null"
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$window_pid" --name '^Velkaro 2$' |
         head -n 1) || fail "the window did not appear"
await xprop -id "$window" _NET_FRAME_EXTENTS >/dev/null || fail "openbox did not frame the window"
normal=$(size "$window")
# The window's state as openbox records it, first as it is, then at each change: maximised,
# then normal again. Once the first line is there, xprop is watching.
stdbuf -oL xprop -spy -id "$window" _NET_WM_STATE >"$work/states" &
velkaro_at_exit "kill $! 2>/dev/null; wait $! 2>/dev/null"
await grep -q . "$work/states" || fail "xprop reported nothing"
double_click_title "$window"
changes() { echo $(($(grep -c . "$work/states") - 1)); }
refused() { [ "$(changes)" -ge 2 ] && ! maximised "$window" && [ "$(size "$window")" = "$normal" ]; }
await refused || fail "the window stayed maximised: $(changes) state changes, $(state "$window"), size $(size "$window") (was $normal)"
state "$window" | grep -q _NET_WM_STATE_ABOVE || fail "the window is no longer above: $(state "$window")"
echo "window manager: openbox's maximise refused ($(changes) state changes, size $normal)"
