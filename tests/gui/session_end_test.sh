#!/usr/bin/env bash
# The real window under Xvfb, ended the ways a day at the desktop ends: SIGTERM (a logout,
# systemctl --user stop), SIGHUP, SIGINT, SIGKILL, the X server gone, and two windows ended at
# the same moment. Each time the entries typed are in the history file afterwards. Run as an
# unprivileged user when started as root, as a desktop user would run it.
# Usage: session_end_test.sh PATH-TO-Velkaro2
set -euo pipefail
program=$1
source "$(dirname "$(realpath "$0")")/../../scripts/lib.sh"

fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in Xvfb xdotool xdpyinfo setpriv; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh)"
done

work=$(mktemp -d /tmp/velkaro-session-XXXXXX)
chmod 755 "$work"
cp "$program" "$work/Velkaro2"
run_as=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R 65534:65534 "$work"
  run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
history=$work/Velkaro2.SAV
cleanup() {
  jobs -p | xargs -r kill -9 2>/dev/null || true
  rm -rf "$work"
}
velkaro_at_exit cleanup

# A virtual X server on a display it picks itself, so that tests running at the same time never
# share one (scripts/lib.sh).
start_display() {
  velkaro_xvfb 1024x768x24
}

# Under the address sanitizer, the X keyboard library's own strndup of the server's keymap
# reads up to its length argument, which the strict string checks flag; that is not ours.
asan_options=${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0

# Starts a window on the history file; sets window_pid and window_id.
start_window() {
  "${run_as[@]}" env -u QT_QPA_PLATFORM HOME="$work" VELKARO2_HISTORY="$history" \
    ASAN_OPTIONS="$asan_options" \
    "$work/Velkaro2" 2>>"$work/stderr" &
  window_pid=$!
  window_id=$(timeout 20 xdotool search --all --sync --onlyvisible --pid "$window_pid" \
    --name '^Velkaro 2$' | head -n 1) || fail "the window did not appear"
}

# Types an expression into a window and presses Enter, then gives the window a moment to take
# the keys (far less than the time the background save waits to gather a burst).
enter() {
  xdotool windowfocus --sync "$1"
  xdotool type --delay 5 "$2"
  xdotool key Return
  sleep 0.1
}

# Waits for a window's process; sets status to its exit status as the shell sees it (128 +
# signal). Not in a subshell: only this shell can wait for its children.
ended() {
  status=0
  timeout 15 tail --pid="$1" -f /dev/null || fail "the window did not end within 15 s"
  { wait "$1"; } 2>/dev/null || status=$?
}

holds() {
  [ -f "$history" ] || fail "$3: no history file"
  grep -qxF "$1"$'\r' "$history" || fail "$3: '$1' is not in the history: $(od -c "$history" | head)"
  [ "$(grep -c . "$history")" -eq "$2" ] || fail "$3: $2 lines expected: $(od -c "$history" | head)"
}

start_display

# A window that added nothing writes nothing, however it ends.
start_window
kill -TERM "$window_pid"
ended "$window_pid"
[ "$status" -eq 143 ] || fail "SIGTERM without entries: ended with status $status"
[ ! -e "$history" ] || fail "a window that added nothing wrote the file"

# The ending signals save what is pending at once, then end the program by the same signal.
lines=0
for signal in TERM HUP INT; do
  start_window
  enter "$window_id" "1+2;$signal"
  kill "-$signal" "$window_pid"
  ended "$window_pid"
  [ "$status" -eq $((128 + $(kill -l "$signal"))) ] || fail "SIG$signal: ended with status $status"
  lines=$((lines + 1))
  holds "1+2;$signal" "$lines" "SIG$signal"
done

# SIGKILL cannot be caught: what was entered a second before is in the file already.
start_window
enter "$window_id" "2*3;KILL"
sleep 1
kill -KILL "$window_pid"
ended "$window_pid"
lines=$((lines + 1))
holds "2*3;KILL" "$lines" "SIGKILL"

# The X server goes away (the toolkit ends the program at once): the entry just made is saved.
start_window
enter "$window_id" "4*5;X11"
kill -KILL "$velkaro_xvfb_pid"
ended "$window_pid"
[ "$status" -eq 1 ] || fail "the lost display ended the window with status $status"
lines=$((lines + 1))
holds "4*5;X11" "$lines" "the X server gone"
grep -q "X11 connection broke" "$work/stderr" || fail "the window did not see its display go"
start_display

# Two windows ended at the same moment, as a window manager ends them at a logout, keep both
# windows' entries, time after time.
for trial in 1 2 3 4 5; do
  start_window
  first_pid=$window_pid first_id=$window_id
  start_window
  [ "$first_id" != "$window_id" ] || fail "two windows, one window id"
  enter "$first_id" "10+$trial"
  enter "$window_id" "20+$trial"
  kill -TERM "$first_pid" "$window_pid"
  ended "$first_pid"
  ended "$window_pid"
  lines=$((lines + 2))
  holds "10+$trial" "$lines" "two windows, trial $trial"
  holds "20+$trial" "$lines" "two windows, trial $trial"
done

[ "$(stat -c %a "$history")" = 600 ] || fail "the history file's mode is $(stat -c %a "$history")"
ls "$work" | grep -q 'tmp-' && fail "a temporary file stayed: $(ls "$work")"
echo "session end: every entry kept ($lines lines)"
