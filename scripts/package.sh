#!/usr/bin/env bash
# Builds the Debian package velkaro2_<version>_amd64.deb into the repository's top folder:
# installs what is missing, makes a Release build of what the package holds (build-package,
# preset package), runs CPack.
set -euo pipefail
cd "$(dirname "$0")/.."
umask 022  # the package's folders take their modes from the staging tree CPack makes
source scripts/lib.sh
velkaro_deps

# Debian's hardening flags (stack protector, fortified string functions, read-only
# relocations, immediate binding), as every Debian package gets them; CMake takes them from
# CXXFLAGS and LDFLAGS when it first configures the build folder.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CPPFLAGS=$(dpkg-buildflags --get CPPFLAGS)
export CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $CPPFLAGS"
export LDFLAGS=$(dpkg-buildflags --get LDFLAGS)

build=build-package
velkaro_configure package
velkaro_build package
(cd "$build" && cpack -G DEB >/dev/null)

deb=$(cd "$build" && ls velkaro2_*.deb)
mv -f "$build/$deb" .
echo "package: built $PWD/$deb"
