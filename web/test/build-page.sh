#!/usr/bin/env bash
# Builds the WebAssembly module (both key searches) with Debian's emscripten
# and bundles the page, as the README shows:
#   web/test/build-page.sh <wasm build dir> <page dir>
# Fails with a clear message when a tool the page needs is missing.
set -euo pipefail
cd "$(dirname "$0")/../.."
wasm=${1:?the WebAssembly build directory}
page=${2:?the page directory}
fail() { echo "web: $*" >&2; exit 1; }
command -v emcmake >/dev/null || fail "emcmake not found: install Debian's emscripten package (.ci/install-deps does)"
command -v node >/dev/null || fail "node not found"
[[ -d web/node_modules/esbuild && -d web/node_modules/playwright-core ]] ||
  fail "the page's node packages are missing: run \`npm ci --prefix web\` (.ci/install-deps does)"
# emscripten 3.1.6 finds its own node modules only there.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B "$wasm" -DPARSER_WEB_DIR="$(realpath -m "$page")" >/dev/null
cmake --build "$wasm" -j4 --target web parser_web_portable
