#!/usr/bin/env bash
# The page as an app beside the floor page (bench/web/app_load.mjs):
# first and second (offline) load to the first picture, bytes stored.
# ROUNDS=N rounds (default 5); BEFORE=DIR another build of the game beside it.
set -euo pipefail
cd "$(dirname "$0")/../.."
tests/web/setup.sh
bench/web/build-floor.sh
node bench/web/app_load.mjs build/web build/web-floor "${ROUNDS:-5}" ${BEFORE:+"$BEFORE"}
