# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix: the
# thread model std::thread needs); the test programs run under Wine, which CTest and test
# discovery put in front.   cmake --preset windows   (build-windows)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELKARO_TARGET_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELKARO_TARGET_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELKARO_TARGET_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VELKARO_TARGET_TRIPLET}-windres)

# The target's libraries live in MinGW's own tree. The header-only JSON parser serves every
# target: named directly, so that no search lets in the host's libraries.
set(CMAKE_FIND_ROOT_PATH /usr/${VELKARO_TARGET_TRIPLET})
set(nlohmann_json_DIR /usr/share/cmake/nlohmann_json CACHE PATH "The JSON parser's CMake files")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and winpthread linked into every program: a copied .exe runs alone,
# and Wine needs no WINEPATH to find MinGW's DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Wine with a prefix of the build folder's own (made by scripts/test-windows.sh before the first
# test discovery, which would otherwise wait for Wine to make ~/.wine and time out), its menu
# builder off so that nothing lands in the host's menus, and its messages off: the tests compare
# standard error. wine64 itself, since the wine script warns on every start that 32-bit Wine is
# missing.
find_program(VELKARO_WINE wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH REQUIRED)
set(VELKARO_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix CACHE PATH "The tests' Wine prefix")
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env WINEPREFIX=${VELKARO_WINE_PREFIX} WINEDEBUG=-all
    WINEDLLOVERRIDES=winemenubuilder.exe=d ${VELKARO_WINE})
