#!/usr/bin/env bash
# Builds the engine, the display library, velkaro2-cli and the web page for WebAssembly with
# Debian's emscripten (build-wasm, the "wasm" preset) and checks that the CLI runs under Node and
# the page's folder is complete. compare-backends.sh then compares the CLI's lines with the
# native build's, and test-web.sh drives the page in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset wasm "$@" >/dev/null
cmake --build build-wasm -j2

cli=build-wasm/cli/velkaro2-cli
got=$(printf '1+2\n(1\n' | "$cli" --json || true)
want='{"input":"1+2","status":1,"value":"3","bits":"4000C000000000000000","error":"","rest":"","text":"3"}
{"input":"(1","status":0,"value":"0","bits":"00000000000000000000","error":" parentheses","rest":"(1","text":"Err parentheses"}'
if [ "$got" != "$want" ]; then
  printf 'test-wasm: %s under Node printed\n%s\ninstead of\n%s\n' "$cli" "$got" "$want" >&2
  exit 1
fi
site=build-wasm/web/site
for file in index.html style.css app.js service-worker.js velkaro.js velkaro.wasm icon.svg; do
  [ -s "$site/$file" ] || { echo "test-wasm: $site/$file is missing" >&2; exit 1; }
done
echo "test-wasm: velkaro2-cli runs under Node; the page is in $site" \
  "($(du -cb "$site"/* | tail -1 | cut -f1) bytes)"
