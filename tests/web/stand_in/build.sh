#!/usr/bin/env bash
# Builds the stand-in page into OUT_DIR: stand_in.cpp with the page bridge
# and the web host (Debian's em++), the page, and the app's files.
#   build.sh OUT_DIR CONTENT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
out=$1 content=$2
mkdir -p "$out"
em++ -std=c++20 -O1 -I"$root" \
  "$here/stand_in.cpp" "$root/web/page_bridge.cpp" "$root/host/web_host.cpp" "$root/host/desktop_host.cpp" \
  "$root/host/host.cpp" "$root/engine/files.cpp" "$root/engine/log.cpp" "$root/engine/trace.cpp" \
  -DENGINE_DEFAULT_CONTENT_DIR=\"/content\" \
  -sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency,UTF8ToString,ccall \
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=0 \
  -o "$out/lovrelle.js"
cp "$here/index.html" "$out/index.html"
/usr/bin/python3 "$root/web/app/install_app.py" "$out" "$content"
