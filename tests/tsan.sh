#!/usr/bin/env bash
# The race detector's run: a ThreadSanitizer build of its own (build/tsan)
# of only the test programs whose code runs threads, and those programs run
# there: test_media (the label module's text thread and fonts resolved
# ahead, the picture-decoding pool, the media libraries' loading thread)
# and test_shell (skeleton files read ahead, the launch with all of them).
# The phone bridge's queue is tested from Java threads in the JVM, which
# ThreadSanitizer cannot watch; its C++ side runs in the ASan build.
#
#     tests/tsan.sh [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-4}
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWITH_TSAN=ON -DWARNINGS_AS_ERRORS=ON \
      -DCMAKE_CXX_FLAGS="-O1 -g" >/dev/null
cmake --build build/tsan -j "$jobs" --target test_media test_shell
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# The longest history, so that the earlier access of a report has its stack
# (the suppressions match on it).
export TSAN_OPTIONS="history_size=7:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp"
status=0
for t in test_media test_shell; do
  echo "tsan: $t"
  build/tsan/$t --gtest_brief=1 || status=1
done
exit "$status"
