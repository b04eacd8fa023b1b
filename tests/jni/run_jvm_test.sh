#!/usr/bin/env bash
# Runs the JNI host test on the desktop JVM: java CLASSES LIBDIR MODE.
# A sanitizer build of the library needs its runtimes loaded first, and the
# JVM's own use of SIGSEGV left alone.
set -euo pipefail
java=$1 classes=$2 libdir=$3 mode=$4
lib="$libdir/liblovrelle_jni_test.so"
preload=()
for rt in libasan.so libubsan.so; do
  path=$(ldd "$lib" | awk -v rt="$rt" 'index($1, rt) == 1 { print $3 }')
  [ -n "$path" ] && preload+=("$path")
done
if [ ${#preload[@]} -gt 0 ]; then
  export LD_PRELOAD="${preload[*]}"
  # The JVM keeps its heap to the end and handles SIGSEGV itself.
  export ASAN_OPTIONS=detect_leaks=0:handle_segv=0:allow_user_segv_handler=1:abort_on_error=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
exec "$java" -Xss8m -Djava.library.path="$libdir" -cp "$classes" com.lovrelle.game.JniHostTest "$mode" "$work"
