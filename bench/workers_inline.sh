#!/usr/bin/env bash
# What the workers' inline mode (the browser's, with no threads) costs on
# the desktop: the built-in demo in a 1280 x 720 window (Xvfb) with worker
# threads and inline (LOVRELLE_INLINE_WORKERS=1), alternating, pinned to
# CORES. Prints per run the process CPU, wall time, and the frames that took
# over 20 ms of wall time (the trace's "slow" events) with the longest.
#
#   bench/workers_inline.sh [-c CORES] [-n ROUNDS] [PROGRAM]
set -euo pipefail
cores=2,3
rounds=3
while getopts c:n: opt; do
  case $opt in
    c) cores=$OPTARG ;;
    n) rounds=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
prog=$(realpath "${1:-build/release/lovrelle}")
. "$(dirname "$0")/own_display.sh"
for round in $(seq "$rounds"); do
  for mode in 0 1; do
    (cd "$work" && LOVRELLE_INLINE_WORKERS=$mode /usr/bin/time -o "$work/time" -f '%U %S %e' \
       taskset -c "$cores" "$prog" --demo --size 1280x720 --trace "$work/trace.jsonl" >/dev/null 2>&1) || true
    read -r user sys wall <"$work/time"
    slow=$(grep -c '"ev":"slow"' "$work/trace.jsonl" || true)
    longest=$(grep -o '"ms":[0-9.]*' "$work/trace.jsonl" | cut -d: -f2 | sort -n | tail -1)
    printf 'round %s %s: cpu %.2f s wall %s s, %s frames over 20 ms, longest %s ms\n' "$round" \
      "$([ $mode = 1 ] && echo inline || echo threads)" "$(echo "$user + $sys" | bc)" "$wall" "$slow" "${longest:-0}"
  done
done
