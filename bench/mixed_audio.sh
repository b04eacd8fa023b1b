#!/usr/bin/env bash
# The demo's mixed sound, as a person hears it: plays the built-in demo tour
# in a 1280 x 720 window (an Xvfb of its own) with SDL's disk audio driver,
# which writes the mixer's output to a file, and reads it back against the
# trace (bench/mixed_audio.py, numpy): samples at full scale, and how far
# each voice line stands above the music under it. Exits 1 when a sample
# sits at full scale or a voice line stands less than 6 dB above the music.
#
#   bench/mixed_audio.sh [PROGRAM [CONTENT]]
#
# PROGRAM defaults to build/release/lovrelle, CONTENT (the pack, for the
# voice lines' lengths) to build/content. Takes as long as the tour plays
# (about three and a half minutes).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prog=$(realpath "${1:-$here/../build/release/lovrelle}")
content=$(realpath "${2:-$here/../build/content}")
work=$(mktemp -d)
xvfb=
# MIXED_AUDIO_KEEP=DIR keeps the mix and the trace there.
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  if [ -n "${MIXED_AUDIO_KEEP:-}" ]; then mkdir -p "$MIXED_AUDIO_KEEP" && cp "$work"/mix.raw "$work"/trace.jsonl "$MIXED_AUDIO_KEEP"/ 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")
(cd "$work" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/mix.raw" \
   "$prog" --demo --size 1280x720 --content "$content" --writable "$work/home" --trace "$work/trace.jsonl" \
   >/dev/null 2>&1) || true
# Debian's python3 has numpy (python3-numpy); another python3 first on the
# PATH may not.
py=python3
for p in /usr/bin/python3 python3; do
  if "$p" -c 'import numpy' 2>/dev/null; then py=$p; break; fi
done
"$py" "$here/mixed_audio.py" "$work/mix.raw" "$work/trace.jsonl" "$content"
