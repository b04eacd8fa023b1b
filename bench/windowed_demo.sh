#!/usr/bin/env bash
# Process CPU of the built-in demo tour in a 1280 x 720 window, for one or
# more builds in turn, each on an X server of its own (Xvfb, software GL).
#
#   bench/windowed_demo.sh [-c CORES] [-n ROUNDS] PROGRAM...
#
# Runs every PROGRAM once per round, one after the other, pinned to CORES
# (default 2,3), and prints one line per run: the program, user and system
# seconds of the whole process, their sum, the load average before the run,
# and the frame counts the program logs at the end of a windowed run (drawn
# whole, drawn damaged, kept), where it logs them.
set -euo pipefail
cores=2,3
rounds=1
while getopts c:n: opt; do
  case $opt in
    c) cores=$OPTARG ;;
    n) rounds=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "usage: $0 [-c CORES] [-n ROUNDS] PROGRAM..." >&2; exit 2; }
. "$(dirname "$0")/own_display.sh"
for round in $(seq "$rounds"); do
  for prog in "$@"; do
    load=$(cut -d' ' -f1 /proc/loadavg)
    (cd "$work" && /usr/bin/time -o "$work/time" -f '%U %S' taskset -c "$cores" \
       "$(realpath "$prog")" --demo --size 1280x720 --trace "$work/trace.jsonl" >/dev/null 2>&1) || true
    read -r user sys <"$work/time"
    frames=$(grep -o '"frames: [^"]*"' "$work/trace.jsonl" | tail -1 || true)
    printf '%s round %s: user %s sys %s total %s load %s %s\n' "$prog" "$round" "$user" "$sys" \
      "$(echo "$user + $sys" | bc)" "$load" "$frames"
  done
done
