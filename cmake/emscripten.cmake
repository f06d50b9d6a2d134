# WebAssembly through Debian's emscripten: the engine, the display library, velkaro2-cli for
# Node and the web page's module (web/). Use the "wasm" preset, or pass this file as
# CMAKE_TOOLCHAIN_FILE. Long double is not the x87 format there, so the portable arithmetic is
# the back end by itself.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# Debian's emcc finds its JavaScript parser (acorn) only through NODE_PATH; linking runs it.
set(VELKARO_EMSCRIPTEN_NODE_PATH /usr/share/nodejs CACHE PATH "Where emcc finds acorn")
