#!/usr/bin/env bash
# The long fuzzing run: every target (or those named) for SECONDS each
# (default 3600), JOBS at a time (default 4), niced, in a fuzz build made
# as fuzz/README.md shows (build/fuzz). Each target's corpus grows in
# build/fuzz/corpus/<name>, first filled from its seeds (the pack's files of
# its kind and fuzz/corpus/<name>), and kept between runs; its log is
# build/fuzz/logs/<name>.log, whose last "#N DONE cov: ..." line gives the
# figures, and its CPU time build/fuzz/logs/<name>.cpu. Not part of
# ./run-tests.
#
#     fuzz/long.sh [SECONDS [JOBS [TARGET...]]]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-3600}
jobs=${2:-4}
shift $(( $# < 2 ? $# : 2 ))
build=build/fuzz
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(atlas image plist script settings skeleton_binary skeleton_json sound)
declare -A ext=([skeleton_json]=json [atlas]=atlas [plist]=plist [image]=png [sound]=mp3)
mkdir -p "$build/logs"

run() {
  local name=$1 corpus=$build/corpus/$1
  if [ ! -d "$corpus" ]; then
    mkdir -p "$corpus"
    [ -d "fuzz/corpus/$name" ] && cp "fuzz/corpus/$name"/* "$corpus"/
    [ -n "${ext[$name]:-}" ] && cp build/content/*."${ext[$name]}" "$corpus"/
  fi
  local TIMEFORMAT="cpu: %U s user, %S s system, %R s wall"
  local lsan="" asan=""
  # the mixer's own leaks, told by whole stacks
  [ "$name" = sound ] && lsan="suppressions=$PWD/fuzz/sound_lsan.supp" asan="fast_unwind_on_malloc=0"
  { time LSAN_OPTIONS="$lsan" ASAN_OPTIONS="$asan" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy nice -n 15 \
      "$build/fuzz_$name" "$corpus" -max_total_time="$seconds" -rss_limit_mb=2048 \
      -print_final_stats=1 >"$build/logs/$name.log" 2>&1; } 2>"$build/logs/$name.cpu" || true
  echo "$name: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$build/logs/$name.log" | tail -1); $(cat "$build/logs/$name.cpu")"
}

for name in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  run "$name" &
done
wait
