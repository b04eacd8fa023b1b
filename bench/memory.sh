#!/usr/bin/env bash
# Peak resident memory (/usr/bin/time -f %M) of builds side by side:
#
#   bench/memory.sh [RUNS] BUILD_DIR...
#
# For each build folder (holding lovrelle and bench_scene_changes), RUNS
# times (default 3), alternating the builds: headless, one tour of
# bench/tour.txt and the same script three times over in one process; in a
# window (an Xvfb of its own), one and three tours of bench_scene_changes
# (the first tour's figure is the peak it prints after its first tour).
# Then the floor: the minimal SDL + GL program (bench_minimal_gl --memory,
# from the first build folder) in a window and headless. Prints each
# figure's runs and their median, in MB. Each
# process is pinned to the cores in BENCH_CORES (default 6,7).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=3
if [[ "${1:-}" =~ ^[0-9]+$ ]]; then runs=$1; shift; fi
[ $# -ge 1 ] || { echo "usage: bench/memory.sh [RUNS] BUILD_DIR..." >&2; exit 2; }
cores=${BENCH_CORES:-6,7}
work=$(mktemp -d)
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1280x800x24 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
display=:$(cat "$work/display")
for _ in 1 2 3; do cat bench/tour.txt; done > "$work/tour3.txt"
floor=$(realpath "$1")/bench_minimal_gl
[ -x "$floor" ] || { echo "bench/memory.sh: no $floor (build it first)" >&2; exit 2; }

# Peak KB of one command, run in a fresh folder (its output in $work/out).
peak() {
  local dir
  dir=$(mktemp -d -p "$work")
  (cd "$dir" && /usr/bin/time -f %M -o "$work/peak" taskset -c "$cores" "$@" >"$work/out" 2>/dev/null) || true
  tail -1 "$work/peak"
}
median() { tr ' ' '\n' | grep . | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

declare -A got
for ((r = 1; r <= runs; r++)); do
  for b in "$@"; do
    b=$(realpath "$b")
    got[$b,h1]+=" $(peak "$b/lovrelle" --headless --script "$PWD/bench/tour.txt")"
    got[$b,h3]+=" $(peak "$b/lovrelle" --headless --script "$work/tour3.txt")"
    got[$b,w3]+=" $(DISPLAY=$display peak "$b/bench_scene_changes" 3)"
    # The first tour's peak, where the benchmark prints the peak after each
    # tour; else a run of one tour of its own.
    first=$(sed -n 's/^peak resident memory after each tour.*MB: *\([0-9]*\).*/\1/p' "$work/out")
    if [ -n "$first" ]; then got[$b,w1]+=" $((first * 1024))"
    else got[$b,w1]+=" $(DISPLAY=$display peak "$b/bench_scene_changes" 1)"; fi
  done
  got[floor,w]+=" $(DISPLAY=$display peak "$floor" --window --memory)"
  got[floor,h]+=" $(peak "$floor" --memory)"
done
echo "peak resident memory, MB: median (runs); load: $(cut -d' ' -f1-3 /proc/loadavg)"
show() {
  local label=$1 key=$2 kb
  kb=$(echo "${got[$key]}" | median)
  printf '  %-34s %6.1f  (%s)\n' "$label" "$(echo "$kb / 1024" | bc -l)" \
    "$(for v in ${got[$key]}; do printf '%.0f ' "$(echo "$v / 1024" | bc -l)"; done)"
}
for b in "$@"; do
  b=$(realpath "$b")
  echo "$b"
  show "headless, one tour" "$b,h1"
  show "headless, three tours" "$b,h3"
  show "window, one tour" "$b,w1"
  show "window, three tours" "$b,w3"
done
echo "minimal SDL + GL program"
show "window" "floor,w"
show "headless" "floor,h"
