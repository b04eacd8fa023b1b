#!/usr/bin/env bash
# Opens and closes the game's window RUNS times in a row on one X server of
# its own, as a player starting it again and again would, with the video
# and audio drivers SDL picks by itself. Every start must open a real
# window (x11, never a fallback without a screen) and say nothing on the
# console beyond a few lines, none of them an error.
#
#   window_opens.sh PROGRAM WORKDIR RUNS
set -uo pipefail
program=$1
work=$2
runs=$3
xpid=

trap '[ -n "$xpid" ] && kill "$xpid" 2>/dev/null' EXIT
fail() {
  echo "window opens: $*" >&2
  exit 1
}

. "$(dirname "$0")/xserver.sh"

printf 'wait 0.2\n' >"$work/short.txt"
opened=0
for i in $(seq 1 "$runs"); do
  out=$work/run-$i
  "$program" --script "$work/short.txt" --trace "$out.jsonl" --writable "$work/writable" \
             >"$out.out" 2>"$out.err"
  status=$?
  if [ "$status" -eq 0 ] && grep -q '"text":"Platform: x11 video"' "$out.jsonl"; then
    opened=$((opened + 1))
  else
    echo "window opens: run $i: status $status; trace:" >&2
    grep '"ev":"log"' "$out.jsonl" >&2
    cat "$out.err" >&2
  fi
  if grep -qi 'error' "$out.err" || [ "$(wc -l <"$out.err")" -gt 3 ]; then
    echo "window opens: run $i: the console was not quiet:" >&2
    cat "$out.err" >&2
    exit 1
  fi
done
echo "window opens: $opened of $runs windows opened"
[ "$opened" -eq "$runs" ]
