#!/usr/bin/env bash
# Builds the browser build into build/web/ (page, script, wasm, content
# pack): a folder any static web server can host as it is. The web
# libraries are built once, in $LOVRELLE_WEB_DEPS (default build/web-deps).
set -euo pipefail
cd "$(dirname "$0")/.."
# emcc's JavaScript tools need Debian's node modules (acorn).
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
jobs=${WEB_BUILD_JOBS:-4}
if [ ! -f build/web-build/CMakeCache.txt ]; then
  emcmake cmake -S . -B build/web-build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build build/web-build -j "$jobs"
