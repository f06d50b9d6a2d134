#!/usr/bin/env bash
# The installer under Wine as an administrator runs it: installed silently, the installed
# programs used, uninstalled silently, and nothing of it left in the file system (temporary
# folders aside) or the registry. The portable zip holds both programs, which run from it.
#   installer_test.sh SETUP_EXE PORTABLE_ZIP EMULATOR...
set -euo pipefail
source "$(dirname "$(realpath "$0")")/../support/checks.sh"
setup=$1
zip=$2
shift 2
wine=("$@")
prefix=${WINEPREFIX:?the emulator names its prefix in WINEPREFIX}
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velkaro2'
registered() { "${wine[@]}" reg query "$key" >/dev/null 2>&1 && echo yes || echo no; }
# Every file and folder of drive C but the temporary folders and Wine's own bookkeeping.
listing() {
  (cd "$prefix/drive_c" && find . -path '*/Temp' -prune -o -path ./windows -prune -o -print | sort)
}
folder="$prefix/drive_c/Program Files/Velkaro2"
link="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Velkaro 2.lnk"

before=$(mktemp)
trap 'rm -f "$before"' EXIT
listing >"$before"
check "nothing installed before" "no" "$(registered)"

"${wine[@]}" "$setup" /S
check "the programs are installed" "yes yes" \
  "$([ -f "$folder/Velkaro2.exe" ] && echo yes || echo no) $([ -f "$folder/velkaro2-cli.exe" ] && echo yes || echo no)"
check "the Start menu entry" "yes" "$([ -f "$link" ] && echo yes || echo no)"
check "the uninstall entry" "yes" "$(registered)"
check "the installed command line computes" "42" "$("${wine[@]}" "$folder/velkaro2-cli.exe" '6*7')"

# The uninstaller runs a copy of itself from the temporary folder, so that it can remove its own
# file: it has finished when the program's folder is gone.
"${wine[@]}" "$folder/Uninstall.exe" /S
for _ in $(seq 600); do [ -e "$folder" ] || break; sleep 0.05; done
check "the program's folder is gone" "no" "$([ -e "$folder" ] && echo yes || echo no)"
check "the Start menu entry is gone" "no" "$([ -e "$link" ] && echo yes || echo no)"
check "the uninstall entry is gone" "no" "$(registered)"
check "nothing else is left" "" "$(listing | diff "$before" - | grep '^[<>]' || true)"

unpacked=$(mktemp -d)
trap 'rm -f "$before"; rm -rf "$unpacked"' EXIT
(cd "$unpacked" && cmake -E tar xf "$zip")
check "the portable zip" "LICENSE.txt Velkaro2.exe velkaro2-cli.exe" \
  "$(cd "$unpacked/Velkaro2" && printf '%s\n' * | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')"
check "its command line computes" "42" "$("${wine[@]}" "$unpacked/Velkaro2/velkaro2-cli.exe" '6*7')"

checks_done
