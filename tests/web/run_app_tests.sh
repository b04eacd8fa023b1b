#!/usr/bin/env bash
# The page-as-an-app tests in Debian's chromium: builds the stand-in page
# (tests/web/stand_in) unless WEB_DIR names a built web folder, installs the
# DevTools client from the lockfile into the build folder, runs app_test.mjs.
#   run_app_tests.sh BUILD_DIR CONTENT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(mkdir -p "$1" && cd "$1" && pwd)
content=$2
work=$build/web-app-tests
mkdir -p "$work"
if [ -z "${WEB_DIR:-}" ]; then
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}  # emcc's tools
  "$here/stand_in/build.sh" "$work/site" "$content"
  export WEB_DIR=$work/site
fi
# The client, pinned by the lockfile, once per lockfile; never a browser download.
cp "$here/package.json" "$here/package-lock.json" "$here"/app_*.mjs "$work/"
if ! cmp -s "$here/package-lock.json" "$work/node_modules/.lockfile-installed" 2>/dev/null; then
  (cd "$work" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  cp "$here/package-lock.json" "$work/node_modules/.lockfile-installed"
fi
export APP_INSTALLER=$here/../../web/app/install_app.py CONTENT_DIR=$content
export SHOTS_DIR=${SHOTS_DIR:-$work/shots}
mkdir -p "$SHOTS_DIR"
cd "$work" && exec node --test-reporter=spec app_test.mjs
