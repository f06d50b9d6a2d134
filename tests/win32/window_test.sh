#!/usr/bin/env bash
# Velkaro2.exe under Wine on a virtual X server of its own, driven with the keyboard as a person
# would: Enter, an error in red, the grey flag, the history beside the .exe kept across a
# restart, F1 and Esc, the window widened from its system menu, a fault's message box. The result
# line is read the way a user copies it (Tab, Ctrl+C) through the clipboard; colours from
# screenshots, kept in SHOT_FOLDER.
#   window_test.sh VELKARO2_EXE SHOT_FOLDER EMULATOR...
set -euo pipefail
source "$(dirname "$(realpath "$0")")/../../scripts/lib.sh"
source "$(dirname "$(realpath "$0")")/../support/checks.sh"
exe=$1
shots=$2
shift 2
mkdir -p "$shots"
velkaro_xvfb 1280x800x24
# The portable copy in a folder of the build's, not under /tmp: Wine shows no sticky bit, and
# /tmp's access list as Wine gives it lets every user remove or rename what it holds, a way on
# which the history is rightly not kept.
folder=$(mktemp -d "$PWD/portable.XXXXXX")
velkaro_at_exit "rm -rf $folder"
cp "$exe" "$folder/Velkaro2.exe"
scale=1  # the display's scale, 2 for 200 %


start() {
  (cd "$folder" && exec "$@" Velkaro2.exe) &
  window_pid=$!
  id=$(velkaro_window_id)
  xdotool windowfocus --sync "$id"
}

# Makes the main window the active one again as a user does without a window manager: a click
# on its caption, which Wine draws itself, right of where the help window may lie over it.
activate() {
  xdotool mousemove --window "$id" 150 6 click 1
  sleep 0.2
}

# Waits until no window of that title is visible, at most 10 s; false when one still is.
gone() {
  for _ in $(seq 200); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.05
  done
  return 1
}

# Types a line into the entry line and presses Enter.
enter() {
  xdotool key --delay 20 Home shift+End Delete
  xdotool type --delay 20 "$1"
  xdotool key Return
}

# The result line's text as a user copies it: Tab to it (the dialog keys select it all),
# Ctrl+C, and Shift+Tab back to the entry line.
result_text() {
  printf '' | xclip -selection clipboard
  xdotool key Tab ctrl+c shift+Tab
  for _ in $(seq 100); do
    text=$(xclip -o -selection clipboard 2>/dev/null || true)
    [ -n "$text" ] && break
    sleep 0.05
  done
  printf '%s' "$text"
}

# How many pixels of the result line's inside are red, grey or black, from a screenshot.
colours() {
  local shot=$shots/$1.png
  import -window "$id" "$shot"
  local geometry
  geometry=$(convert "$shot" -format '%w %h' info:)
  read -r w h <<<"$geometry"
  # The result line is the lowest 30 pixels (at scale 1) but its border: its text's inside.
  convert "$shot" -crop "$((w - 20 * scale))x$((14 * scale))+$((10 * scale))+$((h - 22 * scale))" \
    +repage "$shots/$1-result.png"
  local red grey black
  red=$(convert "$shots/$1-result.png" -fx 'r>0.6 && g<0.35 && b<0.35' -format '%[fx:round(mean*w*h)]' info:)
  grey=$(convert "$shots/$1-result.png" -fx 'abs(r-g)<0.06 && abs(g-b)<0.06 && r>0.35 && r<0.65' -format '%[fx:round(mean*w*h)]' info:)
  black=$(convert "$shots/$1-result.png" -fx 'r<0.25 && g<0.25 && b<0.25' -format '%[fx:round(mean*w*h)]' info:)
  echo "$red $grey $black"
}
nonzero() { [ "$1" -gt 0 ] && echo yes || echo no; }

start "$@"
check "the entry line starts selected, so typing replaces it" "3" "$(xdotool type --delay 20 '1+2'; xdotool key Return; result_text)"
read -r red grey black <<<"$(colours result)"
check "a result is black" "no yes" "$(nonzero "$red") $(nonzero "$black")"
# The entry is in the file within about a second, while the window still runs.
for _ in $(seq 40); do
  [ "$(cat "$folder/Velkaro2.SAV" 2>/dev/null)" = $'1+2\r' ] && break
  sleep 0.05
done
check "the entry is saved beside the .exe while the window runs" "1+2|" \
  "$(tr '\r\n' '|' <"$folder/Velkaro2.SAV" 2>/dev/null | sed 's/||/|/g')"

enter "2*(3"
check "an error's text" "Err parentheses" "$(result_text)"
read -r red grey black <<<"$(colours error)"
check "an error is red" "yes no" "$(nonzero "$red") $(nonzero "$black")"

enter "7*6"
xdotool type --delay 20 "+1"
read -r red grey black <<<"$(colours changed)"
check "a result turns grey when the entry changes" "no yes no" \
  "$(nonzero "$red") $(nonzero "$grey") $(nonzero "$black")"

xdotool key F1
help=$(timeout 10 xdotool search --sync --onlyvisible --name '^Velkaro Help$' | head -n 1)
import -window root "$shots/help.png"
check "F1 opens the help window" "yes" "$([ -n "$help" ] && echo yes || echo no)"
xdotool key Escape
check "Esc closes it" "yes" "$(gone '^Velkaro Help$' && echo yes || echo no)"
activate

# F1 in the result line too, and a second F1 there makes no second help window; Ctrl+W closes.
xdotool key Tab F1
timeout 10 xdotool search --sync --onlyvisible --name '^Velkaro Help$' >/dev/null || true
activate
xdotool key F1
sleep 0.3
check "F1 in the result line, twice: one help window" "1" \
  "$(xdotool search --onlyvisible --name '^Velkaro Help$' 2>/dev/null | wc -l)"
xdotool key ctrl+w
check "Ctrl+W closes it" "yes" "$(gone '^Velkaro Help$' && echo yes || echo no)"
activate
xdotool key shift+Tab

# Widened from the system menu by keyboard: Alt+Space, Size, Right, Enter. The selectors beside
# the result line come into view, and the entry line follows the width, 8 pixels narrower.
width_before=$(xwininfo -id "$id" | awk '/Width:/ { print $2 }')
xdotool key alt+space s
mapfile -t rights < <(yes Right | head -n 70)
xdotool key --delay 20 "${rights[@]}" Return
sleep 0.3
width_after=$(xwininfo -id "$id" | awk '/Width:/ { print $2 }')
import -window "$id" "$shots/widened.png"
check "the window widens from the system menu" "yes" \
  "$([ "$width_after" -gt "$((width_before + 200))" ] && echo yes || echo no)"

# The display mode by keyboard, now that the window is wide enough to show it (Tab to its
# group, Right to "nu"), then a result copied from the
# result line and pasted into the entry line goes in as its plain number.
xdotool key Tab Tab Tab Right Right Right shift+Tab shift+Tab shift+Tab
enter "1234.5"
copied=$(result_text)
check "the number display groups the thousands" "1,234.500000000000000000" "$copied"
xdotool key Home shift+End Delete ctrl+v
printf '' | xclip -selection clipboard
xdotool key Home shift+End ctrl+c
pasted=
for _ in $(seq 100); do
  pasted=$(xclip -o -selection clipboard 2>/dev/null || true)
  [ -n "$pasted" ] && break
  sleep 0.05
done
check "a copied result pastes back as its plain number" "1234.500000000000000000" "$pasted"

# A fault: the division by zero runs on into an overflow, which a message box reports.
enter "1/0+1E4000*1E4000"
box=
for _ in $(seq 200); do
  box=$(xdotool search --onlyvisible --name '^Velkaro 2$' | grep -vx "$id" | head -n 1 || true)
  [ -n "$box" ] && break
  sleep 0.05
done
import -window root "$shots/fault.png"
check "a fault opens a message box" "yes" "$([ -n "$box" ] && echo yes || echo no)"
[ -z "$box" ] || xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key Return
sleep 0.3

# Closing saves; the next start finds the history beside the .exe, newest first.
xdotool key alt+F4
for _ in $(seq 200); do kill -0 "$window_pid" 2>/dev/null || break; sleep 0.05; done
check "the history beside the .exe, CR LF, newest first" "1234.5|7*6|1+2|" \
  "$(tr '\r\n' '|' <"$folder/Velkaro2.SAV" | sed 's/||/|/g')"
start "$@"
xdotool key Down Return
check "after a restart Down brings back the newest entry" "1234.5" "$(result_text)"
import -window "$id" "$shots/restarted.png"
xdotool key alt+F4
for _ in $(seq 200); do kill -0 "$window_pid" 2>/dev/null || break; sleep 0.05; done

# At 200 % (the prefix user's scale, set for this start only) the window and its layout are twice
# as large, from the manifest's per-monitor awareness and the layout's scaling.
"$@" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f >/dev/null 2>&1
velkaro_at_exit "$* reg delete 'HKCU\\Control Panel\\Desktop' /v LogPixels /f >/dev/null 2>&1"
scale=2
start "$@"
check "at 200 % the window starts at twice 292 by 84" "584x168" \
  "$(xwininfo -id "$id" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')"
enter "2*(3"
read -r red grey black <<<"$(colours scale2-error)"
check "at 200 % an error is red in the result line" "yes no" "$(nonzero "$red") $(nonzero "$black")"
xdotool key alt+F4
for _ in $(seq 200); do kill -0 "$window_pid" 2>/dev/null || break; sleep 0.05; done
"$@" reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1

# Left to an X window manager (Wine's default; the tests' prefix turns it off), the window asks
# to stay above the others.
scale=1
"$@" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d Y /f >/dev/null 2>&1
velkaro_at_exit "$* reg add 'HKCU\\Software\\Wine\\X11 Driver' /v Managed /d N /f >/dev/null 2>&1"
start "$@"
check "the window stays on top" "yes" \
  "$(xprop -id "$id" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE && echo yes || echo no)"
xdotool key alt+F4
for _ in $(seq 200); do kill -0 "$window_pid" 2>/dev/null || break; sleep 0.05; done
"$@" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1

checks_done
