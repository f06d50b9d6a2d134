#!/usr/bin/env bash
# Builds the web page (WebAssembly, build-wasm) and serves it on http://127.0.0.1:8000/ until
# Ctrl-C. The folder build-wasm/web/site is the whole page: any static host serves it as it is.
#   web.sh [PORT]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
velkaro_deps
velkaro_configure wasm
velkaro_build wasm
port=${1:-8000}
echo "web: http://127.0.0.1:$port/ (Ctrl-C ends)"
exec python3 -m http.server --bind 127.0.0.1 --directory build-wasm/web/site "$port"
