#!/usr/bin/env bash
# Installs every Debian package that building, testing and benchmarking Velkaro 2 need,
# and generates the locales the tests pin. Safe to run again: present packages are skipped.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config      # compiler and build
  ccache                                            # each translation unit compiled once
  libgtest-dev libgmock-dev libbenchmark-dev        # tests and benchmarks
  g++-aarch64-linux-gnu qemu-user googletest        # the ARM64 build, its tests under qemu
  nlohmann-json3-dev                                # a real JSON parser for the CLI's JSON tests
  clang libclang-rt-14-dev                          # the fuzz build (libFuzzer, sanitizers)
  libmpfr-dev                                       # reference arithmetic in the fidelity tests
  libedit-dev                                       # line editing in the interactive CLI
  qt6-base-dev                                      # the window (Widgets, Test)
  xvfb xauth xdotool imagemagick x11-utils twm      # screenshots and typing into the real window
  openbox                                           # a window manager that offers maximise anyway
  at-spi2-core python3-pyatspi dbus-daemon          # the screen-reader test: accessibility bus and a client
  weston xwayland qt6-wayland                       # the Wayland test: a headless compositor, XWayland
  fonts-liberation2 fonts-dejavu-core fontconfig    # metric-compatible "Courier New" and a sans serif
  locales                                           # de_DE and friends for the locale tests
  scdoc librsvg2-bin                                # man pages and icons made at build time
  desktop-file-utils appstream bash-completion      # checks: menu entry, listing, completion
  lintian man-db libx11-protocol-perl               # the package's check (package-check.sh)
  file                                              # CPack's DEB generator tells binaries by it
  libmuparser-dev libfparser-dev bc hyperfine time  # side-by-side benchmarks only
  emscripten                                        # the WebAssembly build (CLI under Node, page)
  chromium                                          # the web page's tests, headless
  g++-mingw-w64-x86-64-posix wine64 wine            # the Windows build, its tests under Wine
  nsis                                              # the Windows installer (makensis)
  xclip                                             # the window test reads the result line copied
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

# MPFR for ARM64 through Debian's multiarch, so that the cross build (scripts/test-arm64.sh)
# builds and runs the fidelity tests too: the arm64 architecture is added once, and the next
# apt-get update fetches its package lists.
if [ "$(dpkg --print-architecture)" = amd64 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    echo "install-deps: adding the arm64 architecture (multiarch)"
    "${sudo_cmd[@]}" dpkg --add-architecture arm64
  fi
  packages+=(libmpfr-dev:arm64 libgmp-dev:arm64)
  # What the ARM64 programs run on under qemu-aarch64 -L / (cmake/aarch64-linux-gnu.cmake): the
  # C library and C++ run-time, and the prompt's line editor, which velkaro2-cli loads.
  packages+=(libc6:arm64 libstdc++6:arm64 libedit2:arm64)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  # Through env, so that sudo (which resets the environment) still runs apt-get without prompts.
  apt=("${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
  "${apt[@]}" update -qq
  "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm for the web page's test tools (puppeteer-core, from the lock file). A Node.js that brings
# its own npm needs no package; Debian's Node.js gets Debian's npm.
if ! command -v npm >/dev/null; then
  echo "install-deps: installing npm"
  apt=("${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
  "${apt[@]}" update -qq
  "${apt[@]}" install -y -qq --no-install-recommends npm
fi

# Locales the tests run under; localedef rather than locale-gen, which would drop hand-made ones.
for loc in en_US de_DE fr_FR de_CH nl_NL; do
  if ! locale -a 2>/dev/null | grep -qi "^${loc}\.utf-\?8$"; then
    "${sudo_cmd[@]}" localedef -i "$loc" -f UTF-8 "${loc}.UTF-8"
  fi
done
