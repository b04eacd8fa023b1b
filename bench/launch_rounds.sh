#!/usr/bin/env bash
# bench_launch in rounds, headless and in a window (on an Xvfb of its own),
# each round beside the minimal SDL + GL program and, if given, another
# build's bench_launch, with the load average before each round:
#
#   bench/launch_rounds.sh [OTHER_BENCH_LAUNCH] [ROUNDS] [RUNS]
#
# ROUNDS defaults to 3, RUNS (processes of each program a round) to 9. The
# programs run on the cores in BENCH_CORES (default 0,1), so that a busy
# machine's other work spreads over the rest.
set -euo pipefail
cd "$(dirname "$0")/.."
BENCH=build/release/bench_launch
OTHER=${1:-}
ROUNDS=${2:-3}
RUNS=${3:-9}
CORES=${BENCH_CORES:-0,1}
also=()
[ -n "$OTHER" ] && also=(--also "$(realpath "$OTHER")")

work=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1280x800x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
display=":$(cat "$work/display")"

for round in $(seq "$ROUNDS"); do
  for mode in headless window; do
    echo "round $round, $mode, load average $(cut -d' ' -f1-3 /proc/loadavg)"
    if [ $mode = window ]; then
      DISPLAY=$display taskset -c "$CORES" "$BENCH" "$RUNS" --window "${also[@]}"
    else
      env -u DISPLAY taskset -c "$CORES" "$BENCH" "$RUNS" "${also[@]}"
    fi
  done
done
