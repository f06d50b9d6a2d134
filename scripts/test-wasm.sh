#!/usr/bin/env bash
# Builds the engine, the display library, velkaro2-cli and the web page for WebAssembly with
# Debian's emscripten (build-wasm, the "wasm" preset) and checks that the CLI runs under Node,
# that it lays numbers out in the tests' locales as the native build (test.sh's) does, and that
# the page's folder is complete. compare-backends.sh then compares the CLI's lines with the
# native build's, and test-web.sh drives the page in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
velkaro_deps
velkaro_configure wasm "$@"
velkaro_build wasm

cli=build-wasm/cli/velkaro2-cli
got=$(printf '1+2\n(1\n' | "$cli" --json || true)
want='{"input":"1+2","status":1,"value":"3","bits":"4000C000000000000000","error":"","rest":"","text":"3"}
{"input":"(1","status":0,"value":"0","bits":"00000000000000000000","error":" parentheses","rest":"(1","text":"Err parentheses"}'
if [ "$got" != "$want" ]; then
  printf 'test-wasm: %s under Node printed\n%s\ninstead of\n%s\n' "$cli" "$got" "$want" >&2
  exit 1
fi
# The number settings from Intl against glibc's: the locales the tests generate, amounts in the
# number and currency layouts, line for line as the native program (test.sh's build) writes
# them. de_CH stays out: Intl writes CHF-1'234.50 there, glibc CHF -1’234.50.
native=build/cli/velkaro2-cli
[ -x "$native" ] || { echo "test-wasm: no $native: build it first (test.sh)" >&2; exit 1; }
amounts=$'-1234567.891\n1234567.891\n-0.5\n0.5\n-1E20\n'
for locale in C.UTF-8 en_US.UTF-8 de_DE.UTF-8 fr_FR.UTF-8 nl_NL.UTF-8; do
  for display in nu cu; do
    options=(--locale "$locale" --display "$display" --digits 2)
    want=$(printf '%s' "$amounts" | LC_ALL=C.UTF-8 "$native" "${options[@]}" || true)
    got=$(printf '%s' "$amounts" | "$cli" "${options[@]}" || true)
    if [ "$got" != "$want" ]; then
      printf 'test-wasm: %s: the WebAssembly build printed\n%s\nwhere the native one printed\n%s\n' \
        "${options[*]}" "$got" "$want" >&2
      exit 1
    fi
  done
done

site=build-wasm/web/site
for file in index.html style.css app.js service-worker.js velkaro.js velkaro.wasm icon.svg \
  manifest.webmanifest icons/icon-192.png icons/icon-512.png icons/maskable-512.png \
  icons/apple-touch-icon.png; do
  [ -s "$site/$file" ] || { echo "test-wasm: $site/$file is missing" >&2; exit 1; }
done
# The worker carries the build's version, and the module no code made at run time, which the
# page's Content-Security-Policy would stop.
grep -Eq "^const kVersion = '[0-9a-f]{16}';" "$site/service-worker.js" ||
  { echo "test-wasm: the service worker has no version" >&2; exit 1; }
if grep -Eq 'new Function|eval\(' "$site/velkaro.js"; then
  echo "test-wasm: velkaro.js makes code at run time (new Function or eval)" >&2
  exit 1
fi
echo "test-wasm: velkaro2-cli runs under Node, with glibc's number settings from Intl;" \
  "the page is in $site" \
  "($(find "$site" -type f -print0 | du -cb --files0-from=- | tail -1 | cut -f1) bytes)"
