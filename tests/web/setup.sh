#!/usr/bin/env bash
# Readies the browser tests: the DevTools client from npm at the versions
# package-lock.json pins (no browser download: Debian's chromium is used),
# and the browser build (web/build.sh; the web libraries built once).
set -euo pipefail
cd "$(dirname "$0")"
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
fi
../../web/build.sh
