# Cross build for 64-bit ARM Linux with Debian's cross compiler (g++-aarch64-linux-gnu); the
# test programs run under qemu-user's qemu-aarch64, which CTest and test discovery put in front.
#   cmake -S . -B build-arm64 -G Ninja --toolchain cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(VELKARO_TARGET_TRIPLET aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${VELKARO_TARGET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${VELKARO_TARGET_TRIPLET}-g++)

# The target's libraries: the cross compiler's own tree /usr/aarch64-linux-gnu, and arm64
# packages of Debian's multiarch (dpkg --add-architecture arm64) under /usr/lib/aarch64-linux-gnu.
# Debian's cross compiler finds its headers and libraries without --sysroot (CMAKE_SYSROOT
# would make it look under /usr/aarch64-linux-gnu/usr instead), so the tree is given to the
# searches only. "/" also lets them find arch-independent packages such as nlohmann_json.
set(VELKARO_TARGET_ROOT /usr/${VELKARO_TARGET_TRIPLET})
set(CMAKE_LIBRARY_ARCHITECTURE ${VELKARO_TARGET_TRIPLET})
set(CMAKE_FIND_ROOT_PATH ${VELKARO_TARGET_ROOT} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)  # build tools (scdoc, gzip, moc) are the host's
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's own tools (moc, rcc) come from the host's Qt, should Qt 6 for arm64 be installed.
set(QT_HOST_PATH /usr CACHE PATH "Where the host's Qt 6 tools live")

# -L: the target's dynamic loader and C library, for the programs that link them dynamically.
# Multiarch's (libc6:arm64, which the arm64 packages of install-deps.sh bring) where it is
# installed: under qemu-user the cross compiler tree's C library (2.36-8cross1) hangs in a
# program's first pthread_create or fork, while the multiarch one runs threads, fork and
# forkpty as it should.
if(EXISTS /lib/ld-linux-aarch64.so.1)
  set(VELKARO_QEMU_ROOT /)
else()
  set(VELKARO_QEMU_ROOT ${VELKARO_TARGET_ROOT})
endif()
find_program(VELKARO_QEMU qemu-${CMAKE_SYSTEM_PROCESSOR} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VELKARO_QEMU} -L ${VELKARO_QEMU_ROOT})
