#!/usr/bin/env bash
# What an idle screen costs in a 1280 x 720 window: the main screen, and the
# level screen, standing still for a while, for one or more builds in turn,
# each on an X server of its own (Xvfb, software GL).
#
#   bench/idle.sh [-c CORES] [-n ROUNDS] [-s SECONDS] [-f FLOOR] PROGRAM...
#
# Every PROGRAM, once per round and screen, plays a script that reaches the
# screen and waits; over SECONDS of that wait (after the screen has
# settled) it samples /proc and prints, per second of wall time: the whole
# process's CPU (user + system s), the main thread's CPU and its minor page
# faults; then the load average before the run and the process's peak
# resident memory (MB). With -f, FLOOR (bench_minimal_gl) runs in each
# round too, redrawing one window-sized picture whole at 60 frames a second
# (`--window --redraw`), sampled the same way.
set -euo pipefail
cores=2,3
rounds=1
seconds=10
floor=
while getopts c:n:s:f: opt; do
  case $opt in
    f) floor=$(realpath "$OPTARG") ;;
    c) cores=$OPTARG ;;
    n) rounds=$OPTARG ;;
    s) seconds=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "usage: $0 [-c CORES] [-n ROUNDS] [-s SECONDS] [-f FLOOR] PROGRAM..." >&2; exit 2; }
. "$(dirname "$0")/own_display.sh"
export SDL_AUDIODRIVER=dummy
tick=$(getconf CLK_TCK)
settle=8
printf 'wait %s\n' $((settle + seconds + 2)) >"$work/main.txt"
printf 'wait 5.5\ntapnode MainScreen_play.png\nwait %s\n' $((settle + seconds + 2)) >"$work/level.txt"

# utime + stime (ticks) and minor faults of a /proc stat file.
cpu_of() { awk '{ sub(/.*\) /, ""); print $12 + $13, $8 }' "$1"; }

# Runs a command (in a fresh folder, pinned) and prints its figures over
# SECONDS from START s on: measure NAME START PATTERN COMMAND..., where
# PATTERN finds the process by its command line.
measure() {
  local name=$1 start_at=$2 pattern=$3
  shift 3
  local load pid job p0 p1 m0 m1 f0 f1 t0 t1 mem
  load=$(cut -d' ' -f1 /proc/loadavg)
  rm -rf "$work/run" && mkdir "$work/run"
  (cd "$work/run" && exec /usr/bin/time -o "$work/time" -f '%M' taskset -c "$cores" "$@" >/dev/null 2>&1) &
  job=$!
  sleep 0.5
  pid=$(pgrep -n -f -- "$pattern" || true)
  sleep "$start_at"
  read -r p0 _ < <(cpu_of "/proc/$pid/stat")
  read -r m0 f0 < <(cpu_of "/proc/$pid/task/$pid/stat")
  t0=$(date +%s.%N)
  sleep "$seconds"
  read -r p1 _ < <(cpu_of "/proc/$pid/stat")
  read -r m1 f1 < <(cpu_of "/proc/$pid/task/$pid/stat")
  t1=$(date +%s.%N)
  wait "$job" || true
  mem=$(($(tail -n 1 "$work/time") / 1024))
  awk -v p="$name" -v dt="$(echo "$t1 - $t0" | bc)" -v tk="$tick" \
    -v pc=$((p1 - p0)) -v mc=$((m1 - m0)) -v mf=$((f1 - f0)) -v l="$load" -v m="$mem" \
    'BEGIN { printf "%s: process %.3f main %.3f CPU-s/s, main faults %d/s, load %s, peak %d MB\n",
             p, pc / tk / dt, mc / tk / dt, mf / dt, l, m }'
}

for round in $(seq "$rounds"); do
  if [ -n "$floor" ]; then
    measure "$floor round $round" "$settle" "--redraw $((settle + seconds + 2))" \
      "$floor" --window --redraw $((settle + seconds + 2))
  fi
  for screen in main level; do
    for prog in "$@"; do
      start_at=$settle
      [ $screen = level ] && start_at=$((settle + 6))
      measure "$prog $screen round $round" "$start_at" "--script $work/$screen.txt" \
        "$(realpath "$prog")" --script "$work/$screen.txt" --size 1280x720 --writable "$work/run"
    done
  done
done
