#!/usr/bin/env bash
# The window on Wayland, under Debian's weston on its headless back end: without an X display
# it runs natively on Wayland (it needs qt6-wayland for that, or Qt aborts) and says that keeping
# it on top is up to the desktop; with XWayland it runs on X11, where a window can ask to stay
# on top; with a DISPLAY that leads nowhere it still comes up on Wayland.
# Usage: wayland_test.sh path/to/Velkaro2
set -euo pipefail
program=$(realpath "$1")
work=$(mktemp -d)
chmod 700 "$work"
weston_pid="" app_pid=""
cleanup() {
  [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
  [ -z "$weston_pid" ] || kill "$weston_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
check() {  # check WHAT COMMAND...
  local what=$1
  shift
  if "$@"; then echo "ok    $what"; else echo "FAIL  $what"; failures=$((failures + 1)); fi
}

# Starts weston with a socket named $1 and any further options; waits for its socket.
start_weston() {
  local socket=$1
  shift
  env -u DISPLAY XDG_RUNTIME_DIR="$work" weston --backend=headless-backend.so --use-pixman \
    --socket="$socket" --idle-time=0 "$@" >"$work/$socket.log" 2>&1 &
  weston_pid=$!
  for _ in $(seq 100); do [ -S "$work/$socket" ] && return 0; sleep 0.1; done
  echo "weston did not start:" >&2
  cat "$work/$socket.log" >&2
  exit 1
}
stop_weston() {
  kill "$weston_pid" 2>/dev/null || true
  wait "$weston_pid" 2>/dev/null || true
  weston_pid=""
}

# Runs the window for three seconds in the environment given as NAME=VALUE arguments, with
# Wayland's protocol traced; leaves its standard error in $work/$1.err. Fails if it ended early.
run_window() {
  local name=$1
  shift
  env -i PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$work" LC_ALL=C.UTF-8 \
    VELKARO2_HISTORY="$work/Velkaro2.SAV" WAYLAND_DEBUG=client "$@" \
    "$program" 2>"$work/$name.err" &
  app_pid=$!
  sleep 3
  local alive=true
  kill -0 "$app_pid" 2>/dev/null || alive=false
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
  $alive
}
on_wayland() { grep -q 'set_title("Velkaro 2")' "$work/$1.err"; }
noted() { grep -q "decides which windows stay on top" "$work/$1.err"; }
not() { ! "$@"; }

# Wayland alone.
start_weston w1
check "Wayland alone: the window comes up" run_window alone WAYLAND_DISPLAY=w1
check "Wayland alone: natively on Wayland" on_wayland alone
check "Wayland alone: says that keeping it on top is up to the desktop" noted alone
check "Wayland alone: says it once" test "$(grep -c "decides which windows" "$work/alone.err")" = 1
check "a DISPLAY that leads nowhere: the window comes up" \
  run_window stale WAYLAND_DISPLAY=w1 DISPLAY=:9876
check "a DISPLAY that leads nowhere: on Wayland, with the note" on_wayland stale
check "a DISPLAY that leads nowhere: the note" noted stale
check "the user's choice of platform stands" \
  run_window chosen WAYLAND_DISPLAY=w1 DISPLAY=:9876 QT_QPA_PLATFORM=offscreen
check "the user's choice of platform stands: not on Wayland" not on_wayland chosen
stop_weston

# Wayland with XWayland: X11.
start_weston w2 --xwayland
display=$(sed -nE 's/.*xserver listening on display (:[0-9]+).*/\1/p' "$work/w2.log" | head -n 1)
check "XWayland: weston names its X display ($display)" test -n "$display"
run_window xwayland WAYLAND_DISPLAY=w2 DISPLAY="$display" &
runner=$!
window=""
for _ in $(seq 25); do
  window=$(DISPLAY="$display" xdotool search --name '^Velkaro 2$' 2>/dev/null | head -n 1) || true
  [ -n "$window" ] && break
  sleep 0.1
done
# Whether it is then kept on top is the X window manager's part: weston's own does not offer
# _NET_WM_STATE_ABOVE (its _NET_SUPPORTED lacks it), so Qt does not ask there, as it asks
# every window manager that offers it.
check "XWayland: the window is an X11 window" test -n "$window"
check "XWayland: the window comes up" wait "$runner"
check "XWayland: not on Wayland itself" not on_wayland xwayland
check "XWayland: no note" not noted xwayland
stop_weston

[ "$failures" -eq 0 ] || { echo "$failures Wayland check(s) failed" >&2; exit 1; }
