#!/usr/bin/env bash
# The offline page (tallyweave.html) and the program as WebAssembly, tested.
#
#   bash .ci/web.sh
#
# Installs what it lacks (Debian's emscripten and chromium, a Japanese font
# so that the screenshots are readable, node and npm, the browser driver and
# axe-core from npm), builds
# the native program and the page, runs the golden end-to-end cases against
# the WebAssembly program under node, drives the page in headless Chromium
# against the native program and the native check, and runs the page's
# benchmark once (bench/page_bench.mjs) so that it keeps working
# (tools/dist.sh puts the page into the packages). Every step is bounded in
# time; the timings are printed at the end. Needs root for the installs;
# nothing here uses the network but the installs.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/prologue.sh"

echo "== web: packages"
install_missing cmake make g++ emscripten chromium fonts-ipafont-gothic
command -v npm >/dev/null || install_missing nodejs npm
(cd tests/web && timeout 300 npm ci --no-audit --no-fund --loglevel=error)
step_done install

echo "== web: the native program (the page's reports are compared with its own)"
timeout 900 cmake --workflow --preset release >/dev/null
step_done native

echo "== web: the page and the golden cases under node"
timeout 1200 cmake --workflow --preset wasm
page="$root/build/wasm/tallyweave.html"
echo "tallyweave.html: $(stat -c %s "$page") bytes"
step_done wasm

echo "== web: the page in headless Chromium"
screenshots="$root/build/wasm/screenshots"
(cd tests/web &&
  TW_PAGE="$page" TW_NATIVE="$root/build/release/tallyweave" \
    TW_NATIVE_CHECK="$root/build/release/tallyweave-check" TW_SCREENSHOTS="$screenshots" \
    timeout 900 node --test page_test.mjs)
echo "screenshots at three widths, in both languages: findings, findings of every kind, the copies, the end of a run:"
ls "$screenshots"
step_done browser

echo "== web: bench/page_bench.mjs, one round at capacity (the figures say nothing; it still runs)"
timeout 300 node bench/page_bench.mjs "$page" "$root/build/release" 1 --no-large
step_done page_bench

timings_done web
