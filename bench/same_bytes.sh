#!/usr/bin/env bash
# Whether two builds play the same scripted tour to the same bytes: trace,
# scene dumps and screenshots.
#
#   bench/same_bytes.sh PROGRAM_A PROGRAM_B [SCRIPT]
#
# SCRIPT defaults to bench/tour.txt (menus, the dress-up, the way into the
# story, a dump and a picture at every step). Prints each file that differs
# and exits 1 if any does.
set -euo pipefail
cd "$(dirname "$0")/.."
A=$(realpath "$1")
B=$(realpath "$2")
SCRIPT=$(realpath "${3:-bench/tour.txt}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for side in a b; do
  mkdir "$work/$side"
  prog=$A
  [ "$side" = b ] && prog=$B
  (cd "$work/$side" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
     "$prog" --headless --script "$SCRIPT" --trace trace.jsonl 2>/dev/null)
done
differ=0
count=0
for f in "$work"/a/*; do
  name=$(basename "$f")
  count=$((count + 1))
  if ! cmp -s "$f" "$work/b/$name"; then
    echo "differs: $name"
    differ=1
  fi
done
[ "$(ls "$work/a" | wc -l)" = "$(ls "$work/b" | wc -l)" ] || { echo "not the same files"; differ=1; }
[ $differ = 0 ] && echo "same bytes: $count files (trace, dumps, screenshots)"
exit $differ
