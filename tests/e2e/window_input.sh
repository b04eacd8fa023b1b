#!/usr/bin/env bash
# Plays the game in a real X window with a fake mouse and keyboard: a click
# on the play button opens the level screen, F12 saves a screenshot, Esc
# goes back to the main screen.
#
#   window_input.sh PROGRAM WORKDIR [SCREEN]
#
# SCREEN is the X screen's size (default 1280x1024); the program opens its
# default window, 1280 x 720 or smaller to fit the screen.
#
# The X server is this run's own (xserver.sh). Every wait below also
# watches the program, so an early exit fails at once with its output.
set -uo pipefail
program=$1
work=$2
screen=${3:-1280x1024}
trace=$work/trace.jsonl
writable=$work/writable
pid=
xpid=

stop() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
}
trap stop EXIT

running() { kill -0 "$pid" 2>/dev/null; }

. "$(dirname "$0")/xserver.sh"

# Waits until the trace has a line matching the pattern; $2 = how many.
# The bound (2 min) only matters when something is wrong: a loaded machine
# is slow, and an early exit fails at once anyway.
wait_trace() {
  local pattern=$1 count=${2:-1}
  for _ in $(seq 1 1200); do
    local n
    n=$(grep -c -- "$pattern" "$trace" 2>/dev/null)
    [ "${n:-0}" -ge "$count" ] && return 0
    running || fail "the program exited early"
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
    running || fail "the program exited early"
    sleep 0.1
  done
  return 1
}

SDL_VIDEODRIVER=x11 "$program" --writable "$writable" --trace "$trace" >"$work/program.log" 2>&1 &
pid=$!

wait_trace '"run","scene":"MainScreen"' || fail "the main screen never ran"
wid=
for _ in $(seq 1 1200); do
  wid=$(xdotool search --name Lovrelle 2>/dev/null | head -1)
  [ -n "$wid" ] && break
  running || fail "the program exited early"
  sleep 0.1
done
[ -n "$wid" ] || fail "no window"
# The window's size, as the program opened it.
eval "$(xdotool getwindowgeometry --shell "$wid")"
echo "window: ${WIDTH}x${HEIGHT}" >"$work/window.txt"
# Touches come on 2 s of game time after the screen opens, and a busy
# machine runs game time slower than the clock: click until the screen
# answers. The play button sits at design (191, 405); the scene layer is
# squeezed to 0.8 about the centre, so it is drawn at design (255.2, 405),
# 363 from the top, stretched to the window.
px=$(( 2552 * WIDTH / 10240 ))
py=$(( 363 * HEIGHT / 768 ))
for _ in $(seq 1 30); do
  xdotool mousemove --window "$wid" "$px" "$py" click 1
  seen_soon '"run","scene":"transition"' 1 && break
done
wait_trace '"run","scene":"LevelScreen"' || fail "a click on play did not open the level screen"

xdotool key --window "$wid" F12
for _ in $(seq 1 50); do [ -s "$writable/screenshot-001.png" ] && break; running || fail "the program exited early"; sleep 0.1; done
[ -s "$writable/screenshot-001.png" ] || fail "F12 saved no screenshot"

# The back key answers 2 s of game time after the level screen opens.
for _ in $(seq 1 30); do
  xdotool key --window "$wid" Escape
  seen_soon '"run","scene":"transition"' 2 && break
done
wait_trace '"run","scene":"MainScreen"' 2 || fail "Esc did not go back to the main screen"

# Asked to stop, the program quits as from its window: at its exit the
# sanitizers report what they found, and a report fails the run.
kill "$pid" 2>/dev/null
wait "$pid"
status=$?
pid=
if [ "$status" -ne 0 ] && ! "$(dirname "$0")/../support/sanitized.sh" --tool-fault-only "$work/program.log"; then
  echo "window test: the program exited with status $status; its output:" >&2
  cat "$work/program.log" >&2
  exit 1
fi
exit 0
