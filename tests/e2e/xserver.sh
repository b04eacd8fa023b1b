# Sourced by the window tests: starts an X server for this run alone and
# exports DISPLAY and XAUTHORITY for it. Needs $work (a fresh folder); sets
# $xpid, which the caller kills at its end. Gives the tests `fail`, which
# also shows the program's output ($work/program.log) when the program
# ($pid) has exited; a test may define its own before sourcing this.
#
# The server picks a free display itself and reports it once it is ready,
# so servers started side by side never meet, and only holders of this
# run's cookie may talk to it.
if ! declare -F fail >/dev/null; then
  fail() {
    echo "window test: $*" >&2
    if [ -n "${pid:-}" ] && ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      echo "window test: the program exited with status $?; its output:" >&2
      cat "$work/program.log" >&2
    fi
    exit 1
  }
fi
export XAUTHORITY=$work/Xauthority
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
# The server learns the cookie from this file as it starts; the entry for
# the display it picks is added once that is known.
xauth -q -f "$XAUTHORITY" add :0 . "$cookie" 2>/dev/null
mkfifo "$work/display"
# -noreset: by default the server resets when its last client leaves, and
# a client arriving during the reset is turned away (SDL connects more than
# once while it starts).
Xvfb -displayfd 3 -screen 0 "${screen:-1280x1024}x24" -nolisten tcp -noreset -auth "$XAUTHORITY" \
     3>"$work/display" >"$work/xvfb.log" 2>&1 &
xpid=$!
# Blocks until the server is ready; an empty answer means it died first.
read -r display <"$work/display"
[ -n "${display:-}" ] || { cat "$work/xvfb.log" >&2; fail "the X server did not start"; }
xauth -q -f "$XAUTHORITY" add ":$display" . "$cookie"
export DISPLAY=:$display
