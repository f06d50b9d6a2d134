# WebAssembly through Debian's emscripten: the engine, the display library, velkaro2-cli for
# Node and the web page's module (web/). Use the "wasm" preset, or pass this file as
# CMAKE_TOOLCHAIN_FILE. Long double is not the x87 format there, so the portable arithmetic is
# the back end by itself.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# Debian's emcc finds its JavaScript parser (acorn) only through NODE_PATH; linking runs it.
set(VELKARO_EMSCRIPTEN_NODE_PATH /usr/share/nodejs CACHE PATH "Where emcc finds acorn")

# Built for size: the page downloads the module. Measured on the page's module: -O3 292 kB of
# .wasm, -Os 208 kB, -Oz 205 kB, each with the same results (test-wasm.sh, compare-backends.sh).
# The flags reach the link too, where emcc shrinks its JavaScript by the same level. Cache
# entries, because CMake appends its own -O3 to any *_INIT value.
set(CMAKE_C_FLAGS_RELEASE "-Oz -DNDEBUG" CACHE STRING "Release flags: built for size")
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -DNDEBUG" CACHE STRING "Release flags: built for size")
