#!/usr/bin/env bash
# The web page's tests in a real browser: builds the page (build-wasm, as test-wasm.sh does),
# installs the test tools from the lock file (npm ci) and drives the page in Debian's Chromium,
# headless, with Node's test runner. Screenshots go to build-wasm/web/screenshots. Fails, never
# skips, when the browser, Node or npm is missing.
#   VELKARO_CHROMIUM   the browser to drive (default: chromium on PATH)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
velkaro_deps
for tool in node npm; do
  command -v "$tool" >/dev/null || { echo "test-web: no $tool" >&2; exit 1; }
done
browser=${VELKARO_CHROMIUM:-$(command -v chromium || true)}
[ -n "$browser" ] && [ -x "$browser" ] || { echo "test-web: no chromium" >&2; exit 1; }

velkaro_configure wasm
velkaro_build wasm
(cd web/tests && npm ci --no-audit --no-fund --loglevel=error)

export VELKARO_CHROMIUM=$browser
export VELKARO_SITE=$PWD/build-wasm/web/site
export VELKARO_SHOTS=$PWD/build-wasm/web/screenshots
echo "test-web: $(find "$VELKARO_SITE" -type f -print0 | du -cb --files0-from=- | tail -1 |
  cut -f1) bytes served from $VELKARO_SITE"
cd web/tests
# Two test files at a time, each with a browser of its own.
node --test --test-concurrency=2 ./*.test.mjs
