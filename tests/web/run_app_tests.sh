#!/usr/bin/env bash
# The page-as-an-app tests on the stand-in page (tests/web/stand_in): builds
# it into BUILD_DIR unless WEB_DIR names a built folder, then runs
# app_test.mjs with the DevTools client tests/web/setup.sh installed.
#   run_app_tests.sh BUILD_DIR CONTENT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(mkdir -p "$1" && cd "$1" && pwd)
work=$build/web-app-tests
mkdir -p "$work"
export APP_INSTALLER=$here/../../web/app/install_app.py CONTENT_DIR=$2
if [ -z "${WEB_DIR:-}" ]; then
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}  # emcc's tools
  rm -rf "$work/site"
  "$here/stand_in/build.sh" "$work/site" "$CONTENT_DIR"
  export WEB_DIR=$work/site
fi
export SHOTS_DIR=${SHOTS_DIR:-$work/shots}
mkdir -p "$SHOTS_DIR"
exec node --test "$here/app_test.mjs"
