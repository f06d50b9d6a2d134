# shellcheck shell=bash
# What the scripts share: the Debian packages, the builds through CMake's presets
# (CMakePresets.json, one per build folder), and a virtual X display with the window on it.
# Sourced from the repository's top folder, never run: source scripts/lib.sh

# Installs what is missing of the packages the project needs (quick when nothing is).
velkaro_deps() {
  bash scripts/install-deps.sh
}

# Configures preset $1's build folder; further arguments go to CMake (-DNAME=VALUE).
velkaro_configure() {
  local preset=$1
  shift
  cmake --preset "$preset" "$@" >/dev/null
}

# Builds preset $1 (two jobs, as the preset says), or only the targets that follow.
velkaro_build() {
  local preset=$1
  shift
  if [ "$#" -gt 0 ]; then
    cmake --build --preset "$preset" --target "$@"
  else
    cmake --build --preset "$preset"
  fi
}

# Runs the tests of preset $1 as the preset says (two at a time, the output of each failure);
# further arguments go to CTest.
velkaro_test() {
  local preset=$1
  shift
  ctest --preset "$preset" "$@"
}

velkaro_fail() {
  echo "${0##*/}: FAIL: $*" >&2
  exit 1
}

# Commands run when the script ends, however it ends, the last one registered first (a window
# closes before its display goes). A script that registers any sets no EXIT trap of its own.
velkaro_exit_actions=()
velkaro_at_exit() {
  [ "${#velkaro_exit_actions[@]}" -gt 0 ] || trap velkaro_run_exit_actions EXIT
  velkaro_exit_actions+=("$1")
}
velkaro_run_exit_actions() {
  local i
  for ((i = ${#velkaro_exit_actions[@]} - 1; i >= 0; i--)); do
    eval "${velkaro_exit_actions[i]}" || true
  done
}

# Starts Xvfb with screen $1 (default 1280x800x24) and any further options of Xvfb's on a
# display number it picks itself (-displayfd: a free one, never shared with a run that starts
# at the same moment), waits until it answers and exports DISPLAY; sets velkaro_xvfb_pid. It is
# stopped when the script ends.
velkaro_xvfb() {
  local screen=${1:-1280x800x24} number_file number
  shift || true
  number_file=$(mktemp)
  Xvfb -displayfd 3 -ac -nolisten tcp -screen 0 "$screen" "$@" 3>"$number_file" >/dev/null 2>&1 &
  velkaro_xvfb_pid=$!
  velkaro_at_exit "kill $velkaro_xvfb_pid 2>/dev/null; wait $velkaro_xvfb_pid 2>/dev/null"
  for _ in $(seq 200); do
    [ -s "$number_file" ] && break
    kill -0 "$velkaro_xvfb_pid" 2>/dev/null || velkaro_fail "Xvfb did not start"
    sleep 0.05
  done
  number=$(head -n 1 "$number_file")
  rm -f "$number_file"
  [ -n "$number" ] || velkaro_fail "Xvfb named no display"
  export DISPLAY=":$number"
  for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  velkaro_fail "Xvfb $DISPLAY does not answer"
}

# A small window manager (twm) on the display, for a window with a frame; stopped at the end.
# twm's own default fonts are not installed with it ("fixed" is built into the X server), and
# without RandomPlacement it would wait for a click to place each new window.
velkaro_window_manager() {
  local twmrc
  twmrc=$(mktemp)
  printf '%s\n' 'TitleFont "fixed"' 'MenuFont "fixed"' 'IconFont "fixed"' \
    'ResizeFont "fixed"' 'IconManagerFont "fixed"' RandomPlacement NoGrabServer >"$twmrc"
  LC_ALL=C twm -f "$twmrc" 2>/dev/null &
  velkaro_at_exit "kill $! 2>/dev/null; wait $! 2>/dev/null; rm -f $twmrc"
}

# Starts the command that follows in the background (a window) and sets velkaro_window_pid;
# it is stopped when the script ends unless it has ended by then.
velkaro_window_start() {
  "$@" &
  velkaro_window_pid=$!
  velkaro_at_exit "kill $velkaro_window_pid 2>/dev/null; wait $velkaro_window_pid 2>/dev/null"
}

# Prints the id of the first visible window titled 'Velkaro 2', waiting up to 20 seconds for
# it to appear; fails when none does.
velkaro_window_id() {
  local id
  id=$(timeout 20 xdotool search --sync --onlyvisible --name '^Velkaro 2$' | head -n 1) || true
  [ -n "$id" ] || velkaro_fail "the window did not appear"
  echo "$id"
}
