#!/usr/bin/env bash
# What a window manager does to the game's window, on a still picture (the
# game in the background): shrink, grow, full screen and back (F11 and
# Alt+Enter), maximised and back, another window over it, minimised and
# restored, and a start with --fullscreen. After each,
# what the X server shows of the window must be the program's own fresh
# whole frame (its F12 screenshot), and the program must still run.
#
#   window_resize.sh PROGRAM WORKDIR
#
# The environment chooses the present path (SDL_VIDEO_X11_FORCE_EGL=1: EGL's
# swaps; else GLX, with partial copies on Mesa's software GL). The X server
# is this run's own (xserver.sh).
set -uo pipefail
program=$1
work=$2
trace=$work/trace.jsonl
writable=$work/writable
screen=1600x1000
pid=
xpid=
cover=
wmpid=
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3

stop() {
  [ -n "$cover" ] && kill "$cover" 2>/dev/null
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$wmpid" ] && kill "$wmpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
}
trap stop EXIT

running() { kill -0 "$pid" 2>/dev/null || fail "the program exited early"; }

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
mkdir -p "$HOME"
. "$(dirname "$0")/xserver.sh"
# A window manager, as on a desktop: full screen, maximise and minimise go
# through it.
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wmpid=$!
until_wm() {
  for _ in $(seq 1 1200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    kill -0 "$wmpid" 2>/dev/null || { cat "$work/openbox.log" >&2; fail "the window manager did not start"; }
    sleep 0.1
  done
  fail "the window manager did not start"
}
until_wm

# Polls (0.1 s, at most 2 min: only a failure waits that long) until the
# command succeeds.
until_true() {
  for _ in $(seq 1 1200); do
    "$@" && return 0
    running
    sleep 0.1
  done
  return 1
}

# The splash, then the main screen; there the game goes to the background,
# which stops every animation, and stays until it is stopped.
printf 'wait 6\nbackground\nwait 3600\n' >"$work/still.txt"
"$program" --script "$work/still.txt" --writable "$writable" --trace "$trace" --verbose \
  >"$work/program.log" 2>&1 &
pid=$!
until_true grep -q '"ev":"pauseAll"' "$trace" 2>/dev/null || fail "the game never went to the background"
wid=
until_true eval 'wid=$(xdotool search --name "^Lovrelle$" 2>/dev/null | head -1); [ -n "$wid" ]' || fail "no window"

size_is() {
  local WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$wid" 2>/dev/null)"
  [ "${WIDTH:-0}x${HEIGHT:-0}" = "$1" ]
}

# The window on the X screen against the program's whole frame of now: the
# same picture, but for a few pixels (of a still scene). What is on screen
# may lag a frame or two behind, so it is grabbed until it matches, for up
# to 15 s (a loaded machine; a stale picture stays stale for ever).
shots=0
matches() {
  local shot
  shots=$((shots + 1))
  shot=$(printf '%s/screenshot-%03d.png' "$writable" "$shots")
  xdotool key --window "$wid" F12
  # Written whole under a temporary name, then renamed: there means whole.
  until_true test -s "$shot" || fail "$1: F12 saved no screenshot"
  "$python" - "$DISPLAY" "$wid" "$shot" "$work/$1.png" <<'PY' || fail "$1: the window does not show the frame (see above)"
import subprocess, sys, time
# xwininfo: the window's place on the screen, inside the window manager's frame.
from PIL import Image, ImageChops, ImageGrab
display, wid, shot, grabbed = sys.argv[1:]
frame = Image.open(shot).convert("RGB")
for attempt in range(75):
    info = dict(l.strip().split(": ", 1) for l in subprocess.check_output(
        ["xwininfo", "-id", wid], text=True).splitlines() if ": " in l)
    x, y, w, h = (int(info[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))
    shown = ImageGrab.grab(bbox=(x, y, x + w, y + h), xdisplay=display).convert("RGB")
    if shown.size == frame.size:
        diff = ImageChops.difference(shown, frame).convert("L").point(lambda v: 255 if v > 40 else 0)
        off = sum(1 for v in diff.getdata() if v)
        if off * 1000 <= w * h:  # at most 0.1 % of the pixels
            sys.exit(0)
    time.sleep(0.2)
shown.save(grabbed)
print(f"window {w}x{h} at {x},{y}, frame {frame.size[0]}x{frame.size[1]}; "
      f"{off if shown.size == frame.size else 'all'} pixels differ; kept as {grabbed}", file=sys.stderr)
sys.exit(1)
PY
  running
}

until_true size_is 1280x720 || fail "the window did not open at 1280x720"
matches opened
xdotool windowsize "$wid" 1000 400
until_true size_is 1000x400 || fail "the window did not shrink"
matches shrunk
xdotool windowsize "$wid" 1400 800
until_true size_is 1400x800 || fail "the window did not grow"
matches grown
xdotool key --window "$wid" F11
until_true size_is "$screen" || fail "F11 did not make the window full screen"
matches fullscreen-f11
xdotool key --window "$wid" F11
until_true size_is 1400x800 || fail "F11 did not bring the window back"
matches windowed-f11
xdotool key --window "$wid" alt+Return
until_true size_is "$screen" || fail "Alt+Enter did not make the window full screen"
matches fullscreen-alt-enter
xdotool key --window "$wid" alt+Return
until_true size_is 1400x800 || fail "Alt+Enter did not bring the window back"
matches windowed-alt-enter

wmctrl -i -r "$wid" -b add,maximized_vert,maximized_horz
until_true eval '! size_is 1400x800' || fail "the window did not maximise"
matches maximised
wmctrl -i -r "$wid" -b remove,maximized_vert,maximized_horz
until_true size_is 1400x800 || fail "the window did not come back from maximised"
matches unmaximised

# Another window over it, then gone.
xev -geometry 600x400+300+200 -name Cover >/dev/null 2>&1 &
cover=$!
until_true eval '[ -n "$(xdotool search --onlyvisible --name "^Cover$" 2>/dev/null)" ]' || fail "no covering window"
kill "$cover"
wait "$cover" 2>/dev/null
cover=
until_true eval '[ -z "$(xdotool search --onlyvisible --name "^Cover$" 2>/dev/null)" ]'
matches uncovered
# Minimised and restored.
xdotool windowminimize --sync "$wid"
xdotool windowactivate --sync "$wid"
matches restored

# Asked to stop, the program quits as from its window (its exit status is
# checked below); then it starts in full screen.
kill "$pid" 2>/dev/null
wait "$pid"
status=$?
pid=
if [ "$status" -eq 0 ] || "$(dirname "$0")/../support/sanitized.sh" --tool-fault-only "$work/program.log"; then
  rm -f "$trace"
  "$program" --fullscreen --script "$work/still.txt" --writable "$writable" --trace "$trace" \
    >"$work/program.log" 2>&1 &
  pid=$!
  until_true grep -q '"ev":"pauseAll"' "$trace" 2>/dev/null || fail "the game never went to the background"
  until_true eval 'wid=$(xdotool search --name "^Lovrelle$" 2>/dev/null | head -1); [ -n "$wid" ]' || fail "no window"
  until_true size_is "$screen" || fail "--fullscreen did not start in full screen"
  matches started-fullscreen
  kill "$pid" 2>/dev/null
  wait "$pid"
  status=$?
  pid=
fi
if [ "$status" -ne 0 ] && ! "$(dirname "$0")/../support/sanitized.sh" --tool-fault-only "$work/program.log"; then
  echo "window test: the program exited with status $status; its output:" >&2
  cat "$work/program.log" >&2
  exit 1
fi
exit 0
