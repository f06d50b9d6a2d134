#!/usr/bin/env bash
# Installs what is missing, cross-builds Velkaro2.exe, velkaro2-cli.exe, their tests and the
# installer for 64-bit Windows with MinGW-w64 (build-windows, preset windows) and runs every test
# under Wine, in a Wine prefix of the build folder's own. Extra arguments go to CMake's
# configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
velkaro_deps

# The prefix the toolchain file's emulator names, made before the build: test discovery runs
# each test program under Wine, and would otherwise wait for Wine to make one and time out.
# Nothing goes into the host's menus (winemenubuilder off), and without a window manager Wine
# waits 2 s in every DestroyWindow unless its windows are unmanaged.
export WINEPREFIX=$PWD/build-windows/wine-prefix WINEDEBUG=-all
export WINEDLLOVERRIDES=winemenubuilder.exe=d
wine=/usr/lib/wine/wine64
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  "$wine" wineboot -i >/dev/null 2>&1
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wineserver -w
fi
velkaro_at_exit "WINEPREFIX=$WINEPREFIX wineserver -k"

velkaro_configure windows "$@"
velkaro_build windows
velkaro_test windows
