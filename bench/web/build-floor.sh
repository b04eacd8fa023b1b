#!/usr/bin/env bash
# Builds the floor page (floor.cpp) beside the browser build, with the same
# emcc and web libraries: build/web-floor/.
set -euo pipefail
cd "$(dirname "$0")/../.."
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
deps=${LOVRELLE_WEB_DEPS:-build/web-deps}/prefix
out=build/web-floor
mkdir -p "$out"
em++ -O3 -std=c++20 -I"$deps/include" bench/web/floor.cpp -o "$out/floor.js" \
  "$deps/lib/libSDL2_image.a" "$deps/lib/libSDL2.a" \
  -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web \
  --preload-file build/content/splash.png@/splash.png
cp bench/web/floor.html "$out/index.html"
