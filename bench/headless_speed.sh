#!/usr/bin/env bash
# How much faster than real time a headless scripted run goes on one core.
#
#   bench/headless_speed.sh [PROGRAM] [RUNS]
#
# Plays one minute of game time (launch, main screen, level screen, the
# dress-up level with taps, back to the menus) with the program pinned to
# one CPU, RUNS times (default 5), and prints each run's ratio of game time
# to wall time and their median.
set -euo pipefail
cd "$(dirname "$0")/.."
PROGRAM=${1:-build/release/lovrelle}
RUNS=${2:-5}
[ -x "$PROGRAM" ] || { echo "no program at $PROGRAM (build it first)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
script=$work/minute.txt
{
  echo "# one minute of play"
  echo "wait 5.5"
  echo "tap 191 405"          # play
  echo "wait 3"
  for i in 1 2 3; do           # wander on the level screen
    echo "tap 300 400"
    echo "wait 1"
  done
  echo "back"
  echo "wait 4"
  echo "tap 191 405"
  echo "wait 3"
  for i in $(seq 1 20); do     # taps all over the screen
    echo "tap $((100 + (i * 137) % 824)) $((100 + (i * 89) % 568))"
    echo "wait 1.5"
  done
  echo "back"
  echo "wait 4"
} > "$script"
# Pad to exactly 60 s of game time: every tap / back is two frames.
frames=$(awk '/^wait/ {w += $2 * 60} /^(tap|back)/ {w += 2} END {printf "%d", w + 0.5}' "$script")
left=$((3600 - frames))
[ "$left" -gt 0 ] && echo "wait $(awk -v f="$left" 'BEGIN {printf "%.4f", f / 60}')" >> "$script"

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
ratios=()
for r in $(seq 1 "$RUNS"); do
  start=$(date +%s.%N)
  taskset -c 0 "$PROGRAM" --headless --script "$script" --trace "$work/trace.jsonl" 2>/dev/null
  end=$(date +%s.%N)
  ratio=$(awk -v s="$start" -v e="$end" 'BEGIN {printf "%.1f", 60 / (e - s)}')
  echo "run $r: $(awk -v s="$start" -v e="$end" 'BEGIN {printf "%.2f", e - s}') s wall, ${ratio}x real time"
  ratios+=("$ratio")
done
scenes=$(grep -o '"ev":"run","scene":"[A-Za-z_0-9]*"' "$work/trace.jsonl" | sed 's/.*"scene":"//; s/"$//' | paste -sd' ' -)
echo "scenes run: $scenes"
median=$(printf '%s\n' "${ratios[@]}" | sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}')
echo "median: ${median}x real time over $RUNS runs (target: at least 20x)"
