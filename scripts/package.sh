#!/usr/bin/env bash
# Builds the Debian package velkaro2_<version>_amd64.deb into the repository's top folder:
# installs what is missing, makes a Release build of what the package holds, runs CPack.
set -euo pipefail
cd "$(dirname "$0")/.."
umask 022  # the package's folders take their modes from the staging tree CPack makes
bash scripts/install-deps.sh

# Debian's hardening flags (stack protector, fortified string functions, read-only
# relocations, immediate binding), as every Debian package gets them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CPPFLAGS=$(dpkg-buildflags --get CPPFLAGS)
export CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $CPPFLAGS"
export LDFLAGS=$(dpkg-buildflags --get LDFLAGS)

build=build-package
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DVELKARO_TESTS=OFF -DVELKARO_BENCH=OFF -DVELKARO_PACKAGING=ON >/dev/null
cmake --build "$build" -j2
(cd "$build" && cpack -G DEB >/dev/null)

deb=$(cd "$build" && ls velkaro2_*.deb)
mv -f "$build/$deb" .
echo "package: built $PWD/$deb"
