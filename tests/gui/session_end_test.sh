#!/usr/bin/env bash
# The real window under Xvfb, ended the ways a day at the desktop ends: SIGTERM (a logout,
# systemctl --user stop), SIGHUP, SIGINT, SIGKILL, the X server gone, and two windows ended at
# the same moment. Each time the entries typed are in the history file afterwards. Then the
# same signals while the save fails (a folder in the way, another process keeping the lock, a
# file-size limit, a save that hangs): the window still goes within seconds. Run as an
# unprivileged user when started as root, as a desktop user would run it.
# Usage: session_end_test.sh PATH-TO-Velkaro2 PATH-TO-stalled_lock.so
set -euo pipefail
program=$1
stalled_lock=$2
source "$(dirname "$(realpath "$0")")/../../scripts/lib.sh"

fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in Xvfb xdotool xdpyinfo setpriv flock prlimit; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh)"
done

work=$(mktemp -d /tmp/velkaro-session-XXXXXX)
chmod 755 "$work"
cp "$program" "$work/Velkaro2"
cp "$stalled_lock" "$work/stalled_lock.so"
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

# Starts a window on the history file, through the launcher command given (a resource limit)
# and with the variables given (NAME=VALUE) if any; sets window_pid, window_id and
# window_stderr, a file of its own.
windows_started=0
start_window() {
  local variables=()
  while [ "$#" -gt 0 ] && [[ $1 == *=* ]]; do
    variables+=("$1")
    shift
  done
  windows_started=$((windows_started + 1))
  window_stderr=$work/stderr-$windows_started
  "$@" "${run_as[@]}" env -u QT_QPA_PLATFORM HOME="$work" VELKARO2_HISTORY="$history" \
    ASAN_OPTIONS="$asan_options" "${variables[@]}" \
    "$work/Velkaro2" 2>"$window_stderr" &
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
grep -q "X11 connection broke" "$window_stderr" || fail "the window did not see its display go"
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

# A save that fails must not keep the window: one attempt, its reason on standard error, no
# question, and the end by the signal within the save's time limit (5 s) and a little.
limit_ms=6500

# Sends the window signal $1 (and, given $2, the same again $2 seconds later) and waits for it
# to end, at most 30 s; sets status and elapsed (milliseconds from the first signal).
signal_window() {
  local start guard
  ( sleep 30 && kill -KILL "$window_pid" ) 2>/dev/null &
  guard=$!
  start=$(date +%s%N)
  kill "-$1" "$window_pid"
  if [ "$#" -gt 1 ]; then
    sleep "$2"
    kill "-$1" "$window_pid" 2>/dev/null || true
  fi
  status=0
  { wait "$window_pid"; } 2>/dev/null || status=$?
  elapsed=$((($(date +%s%N) - start) / 1000000))
  pkill -KILL -P "$guard" sleep 2>/dev/null || true
  { wait "$guard"; } 2>/dev/null || true
}

# Checks how a window with a failing save ended: by signal $1, in time, its one reason $2 on
# standard error (a second save would add a second line), no temporary file left behind.
ended_failing() {
  local case=$3 reasons
  [ "$status" -eq $((128 + $(kill -l "$1"))) ] ||
    fail "$case: ended with status $status after $elapsed ms: $(cat "$window_stderr")"
  [ "$elapsed" -le "$limit_ms" ] || fail "$case: the window took $elapsed ms to end"
  reasons=$(grep -c '^Velkaro2: ' "$window_stderr" || true)
  [ "$reasons" -eq 1 ] || fail "$case: $reasons reasons on standard error: $(cat "$window_stderr")"
  grep -qF "Velkaro2: $2" "$window_stderr" || fail "$case: the reason is not '$2': $(cat "$window_stderr")"
  ! ls "$(dirname "$history")" | grep -q 'tmp-' || fail "$case: a temporary file stayed"
  figures+=("$case: $elapsed ms")
}
figures=()

# A folder where the history file should be: the save cannot make the file.
mkdir -p "$work/folder/Velkaro2.SAV"
chown -R "$(stat -c %u:%g "$work")" "$work/folder"
history=$work/folder/Velkaro2.SAV
for signal in TERM HUP INT; do
  start_window
  enter "$window_id" "1+2;$signal"
  signal_window "$signal"
  ended_failing "$signal" "Datei $history kann nicht erstellt werden." "a folder in the way, SIG$signal"
done

# Another process keeps the folder's lock for 10 or 30 seconds: the save waits its 3 s for it
# and gives up. What the background save wrote before the lock was taken stays; the entry made
# under the lock is the one lost.
mkdir -p "$work/locked"
chown "$(stat -c %u:%g "$work")" "$work/locked"
history=$work/locked/Velkaro2.SAV
for hold in 10 30; do
  rm -f "$history"
  start_window
  enter "$window_id" "1+1;before"
  for _ in $(seq 100); do
    [ -s "$history" ] && break
    sleep 0.05
  done
  holds "1+1;before" 1 "the entry before the lock"
  # -o: the lock stays with flock itself, and goes when its sleep is ended.
  flock -o "$work/locked" sleep "$hold" &
  holder=$!
  until ! flock -n "$work/locked" true; do sleep 0.05; done
  enter "$window_id" "2+2;locked"
  signal_window TERM
  ended_failing TERM "Datei $history ist gesperrt: ein anderes Velkaro 2 speichert sie gerade." \
    "the lock kept ${hold} s"
  pkill -P "$holder" -x sleep || true
  { wait "$holder"; } 2>/dev/null || true
  holds "1+1;before" 1 "the lock kept ${hold} s"
done

# A file-size limit (ulimit -f): the write fails as on a full disk, both in the background and
# at the end, and the signal the limit raises ends nothing. The history is larger than the
# limit, its standard error (a file too) smaller.
history=$work/limited/Velkaro2.SAV
mkdir -p "$work/limited"
for item in $(seq 30); do printf '%s;%090d\r\n' "$item" 0; done >"$history"
cp "$history" "$work/limited.before"
chown -R "$(stat -c %u:%g "$work")" "$work/limited"
start_window prlimit --fsize=2048
enter "$window_id" "3*3;limited"
sleep 1.5  # the background save has run and failed by now
kill -0 "$window_pid" 2>/dev/null || fail "the file-size limit ended the window: $(cat "$window_stderr")"
signal_window TERM
ended_failing TERM "Stream-Write-Fehler." "a file-size limit"
cmp -s "$history" "$work/limited.before" || fail "a file-size limit: the file changed"

# A save that hangs (a folder lock that never comes): the time limit ends the window; a second
# signal ends it at once. The address sanitizer would refuse a library loaded before its own.
history=$work/locked/Velkaro2.SAV
hang=(LD_PRELOAD="$work/stalled_lock.so" ASAN_OPTIONS="$asan_options:verify_asan_link_order=0")
start_window "${hang[@]}"
enter "$window_id" "4+4;hangs"
signal_window TERM
ended_failing TERM "Der Verlauf konnte nicht rechtzeitig gespeichert werden." "a save that hangs"
start_window "${hang[@]}"
enter "$window_id" "5+5;hangs"
signal_window TERM 1.5
[ "$status" -eq 143 ] || fail "a second SIGTERM: ended with status $status"
[ "$elapsed" -lt 4000 ] || fail "a second SIGTERM: the window took $elapsed ms to end"
figures+=("a second SIGTERM 1.5 s after the first: $elapsed ms")

printf 'session end, failing saves: %s\n' "${figures[@]}"
