#!/usr/bin/env bash
# Runs a program on a virtual X server of its own, one that picks its display itself
# (-displayfd), so that tests running at the same time never share one.
#   on_x_server.sh PROGRAM [ARGUMENT...]
set -euo pipefail
work=$(mktemp -d)
Xvfb -displayfd 3 -ac -nolisten tcp -screen 0 1280x800x24 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 200); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "on_x_server: Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
[ -s "$work/display" ] || { echo "on_x_server: Xvfb named no display" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
xdpyinfo >/dev/null 2>&1 || { echo "on_x_server: $DISPLAY does not answer" >&2; exit 1; }
"$@"
