#!/usr/bin/env bash
# Builds the browser build and the floor page, then measures both in
# chromium (bench/web/measure.mjs). ROUNDS=N first-frame rounds (default 5).
set -euo pipefail
cd "$(dirname "$0")/../.."
tests/web/setup.sh
bench/web/build-floor.sh
node bench/web/measure.mjs build/web build/web-floor "${ROUNDS:-5}"
