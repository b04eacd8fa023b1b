#!/usr/bin/env bash
# Plays the game in a real X window (under xvfb-run) with a fake mouse and
# keyboard: a click on the play button opens the level screen, F12 saves a
# screenshot, Esc goes back to the main screen.
#
#   window_input.sh PROGRAM WORKDIR
set -uo pipefail
program=$1
work=$2
trace=$work/trace.jsonl
writable=$work/writable

fail() { echo "window test: $*" >&2; kill "$pid" 2>/dev/null; exit 1; }

# Waits until the trace has a line matching the pattern; $3 = how many.
wait_trace() {
  local pattern=$1 count=${2:-1}
  for _ in $(seq 1 300); do
    local n
    n=$(grep -c -- "$pattern" "$trace" 2>/dev/null)
    [ "${n:-0}" -ge "$count" ] && return 0
    sleep 0.1
  done
  return 1
}

# Waits up to 2 s for the trace pattern (count $2); no error.
seen_soon() {
  local n
  for _ in $(seq 1 20); do
    n=$(grep -c -- "$1" "$trace" 2>/dev/null)
    [ "${n:-0}" -ge "$2" ] && return 0
    sleep 0.1
  done
  return 1
}

# The X server may still be starting on a busy machine.
for _ in $(seq 1 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

SDL_VIDEODRIVER=x11 "$program" --writable "$writable" --trace "$trace" >"$work/program.log" 2>&1 &
pid=$!

wait_trace '"run","scene":"MainScreen"' || fail "the main screen never ran"
wid=$(timeout 30 xdotool search --sync --name Lovrelle | head -1)
[ -n "$wid" ] || fail "no window"
# Touches come on 2 s of game time after the screen opens, and a busy
# machine runs game time slower than the clock: click until the screen
# answers. The play button sits at design (191, 405); the scene layer is
# squeezed to 0.8 about the centre, so in a 1024 x 768 window it is drawn
# at (255, 363).
for _ in $(seq 1 30); do
  xdotool mousemove --window "$wid" 255 363 click 1
  seen_soon '"run","scene":"transition"' 1 && break
done
wait_trace '"run","scene":"LevelScreen"' || fail "a click on play did not open the level screen"

xdotool key --window "$wid" F12
for _ in $(seq 1 50); do [ -s "$writable/screenshot-001.png" ] && break; sleep 0.1; done
[ -s "$writable/screenshot-001.png" ] || fail "F12 saved no screenshot"

# The back key answers 2 s of game time after the level screen opens.
for _ in $(seq 1 30); do
  xdotool key --window "$wid" Escape
  seen_soon '"run","scene":"transition"' 2 && break
done
wait_trace '"run","scene":"MainScreen"' 2 || fail "Esc did not go back to the main screen"

kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
