#!/usr/bin/env bash
# Proves the Debian package on this machine: installs what is missing, builds the package
# (package.sh), runs lintian, installs it with apt-get, uses it as an unprivileged user with a
# home of its own (the CLI, the man page, bash completion, the window under Xvfb and its
# history), then purges it and checks that nothing it installed is left. Runs as root, on a machine where velkaro2 is not installed.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

[ "$(id -u)" -eq 0 ] || { echo "package-check: run as root: it installs the package" >&2; exit 1; }
status=$(dpkg-query -W -f='${db:Status-Status}' velkaro2 2>/dev/null || true)
if [ -n "$status" ] && [ "$status" != not-installed ]; then
  echo "package-check: velkaro2 is on this system ($status); first: apt-get purge velkaro2" >&2
  exit 1
fi

velkaro_deps
bash scripts/package.sh
version=$(sed -nE 's/^project\(Velkaro2 VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
deb=velkaro2_${version}_amd64.deb

step() { echo "package-check: $*"; }
fail() {
  echo "package-check: FAIL: $*" >&2
  exit 1
}

# The user's folders and a copy of the package that apt's download user and the unprivileged
# user can read: the clone may sit in a folder only root may enter.
work=$(mktemp -d)
chmod 755 "$work"
cp "$deb" "$work/"
chmod 644 "$work/$deb"
home=$work/home
mkdir -m 700 "$home" "$work/runtime" "$work/tmp"
chown 65534:65534 "$home" "$work/runtime" "$work/tmp"

# At the end, however it ends: the package purged if this run installed it, the folders
# removed; the window and the X server (registered later) stop before that.
installed_here=false
cleanup() {
  if $installed_here && dpkg-query -W velkaro2 >/dev/null 2>&1; then
    apt-get -o DPkg::Lock::Timeout=600 purge -y -qq velkaro2 >/dev/null || true
  fi
  rm -rf "$work"
}
velkaro_at_exit cleanup

# uid 65534 (nobody) with only what a login would give it: its own home (also as the working
# folder, since the clone's may be closed to that user), runtime and temporary folders (lintian
# leaves files behind in the latter).
as_user() {
  setpriv --reuid=65534 --regid=65534 --clear-groups \
    env -i -C "$home" HOME="$home" XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp" PATH=/usr/bin:/bin \
    LANG=C.UTF-8 ${DISPLAY:+DISPLAY="$DISPLAY"} "$@"
}

step "dependencies"
# The window needs Qt's Wayland plugin where a session has no X display.
dpkg-deb -f "$work/$deb" Depends | grep -qw qt6-wayland || fail "the package does not depend on qt6-wayland"

step "lintian"
# Every remaining lintian note is explained beside the packaging code (packaging/CMakeLists.txt).
as_user lintian --fail-on error,warning "$work/$deb"

step "apt-get install ./$deb"
installed_here=true
(cd "$work" && DEBIAN_FRONTEND=noninteractive \
  apt-get -o DPkg::Lock::Timeout=600 install -y -qq "./$deb" >/dev/null)
mapfile -t installed < <(dpkg-query -L velkaro2)

step "velkaro2-cli"
[ "$(as_user velkaro2-cli 1+2)" = 3 ] || fail "velkaro2-cli 1+2 did not print 3"
[ "$(as_user velkaro2-cli --version)" = "velkaro2-cli $version" ] ||
  fail "velkaro2-cli --version does not print the package's version $version"

step "man pages"
for page in velkaro2-cli Velkaro2; do
  found=$(as_user man -w "$page") || found=""
  if [ "$found" != "/usr/share/man/man1/$page.1.gz" ]; then
    grep -qs 'path-exclude.*/usr/share/man' /etc/dpkg/dpkg.cfg.d/* &&
      echo "package-check: this system's dpkg leaves man pages out (/etc/dpkg/dpkg.cfg.d)" >&2
    fail "man -w $page found '$found'"
  fi
done

step "bash completion"
# As bash does on Tab: bash-completion loads the installed file by the command's name, then
# the function it registered answers for the words of the line.
replies=$(as_user bash -c '
  source /usr/share/bash-completion/bash_completion
  _completion_loader velkaro2-cli
  registered=$(complete -p velkaro2-cli) || exit 1
  function=${registered#*-F }
  function=${function%% *}
  COMP_WORDS=(velkaro2-cli --dis)
  COMP_CWORD=1
  COMP_LINE="velkaro2-cli --dis"
  COMP_POINT=${#COMP_LINE}
  "$function" velkaro2-cli --dis velkaro2-cli
  echo "${COMPREPLY[*]}"')
[ "$replies" = --display ] || fail "velkaro2-cli --dis<TAB> offers '$replies', not --display"

step "the window under Xvfb"
velkaro_xvfb 1280x800x24
velkaro_window_start as_user Velkaro2
window_pid=$velkaro_window_pid
wid=$(velkaro_window_id)
# The window's icon is the installed icon theme's, in each size the package holds (the
# built-in picture has one size only). Where Qt's SVG support is installed, the scalable
# picture is offered as well, at a size the others have already.
sizes=$(xprop -len 10000000 -id "$wid" _NET_WM_ICON | grep -oE 'Icon \([0-9]+ x' |
  grep -oE '[0-9]+' | sort -nu | tr '\n' ' ')
[ "$sizes" = "16 24 32 48 64 128 256 " ] || fail "the window's icon sizes are $sizes"
expression='12*3+4;package check'
xdotool windowfocus --sync "$wid"
xdotool type --delay 20 "$expression"
xdotool key Return
sleep 0.5
# Closed as a window manager closes a window: a WM_DELETE_WINDOW message to the client.
perl -MX11::Protocol -e '
  my ($window) = @ARGV;
  my $x = X11::Protocol->new();
  my $close = $x->pack_event(name => "ClientMessage", window => $window, format => 32,
    type => $x->atom("WM_PROTOCOLS"), data => pack("L5", $x->atom("WM_DELETE_WINDOW"), 0, 0, 0, 0));
  $x->SendEvent($window, 0, 0, $close);
  $x->GetInputFocus();' "$wid"
if ! timeout 10 tail --pid="$window_pid" -f /dev/null; then
  boxes=$(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' ' ')
  fail "the window did not close within 10 s; windows shown: $boxes"
fi
wait "$window_pid" || fail "Velkaro2 ended with status $?"

history=$home/.local/state/velkaro2/Velkaro2.SAV
[ -f "$history" ] || fail "no history file at $history"
grep -qF "$expression" "$history" || fail "the history file does not hold '$expression'"
[ "$(stat -c '%u %a' "$history")" = "65534 600" ] ||
  fail "the history file's owner and mode: $(stat -c '%U %a' "$history")"
[ "$(stat -c '%a' "$(dirname "$history")")" = 700 ] || fail "the state folder is not private"

step "apt-get purge velkaro2"
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 purge -y -qq velkaro2 >/dev/null
installed_here=false
! dpkg-query -W velkaro2 >/dev/null 2>&1 || fail "dpkg still knows velkaro2 after the purge"
# Every file must be gone; a folder may stay only while another package owns it or it holds
# what others put there.
left=()
for path in "${installed[@]}"; do
  if [ -L "$path" ] || [ -f "$path" ]; then
    left+=("$path")
  elif [ -d "$path" ] && [ -z "$(ls -A "$path")" ] && ! dpkg-query -S "$path" >/dev/null 2>&1; then
    left+=("$path/")
  fi
done
[ "${#left[@]}" -eq 0 ] || fail "left behind: ${left[*]}"
step "passed: ${#installed[@]} installed paths, all gone after the purge"
