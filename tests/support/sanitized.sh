#!/usr/bin/env bash
# Runs a program built with the sanitizers; every test process of the suite
# and every run of the game a test makes go through here.
#
#   sanitized.sh [--quiet] PROGRAM [ARG...]
#       runs it and passes on its output and status
#   sanitized.sh --tool-fault-only LOG
#       status 0 if LOG shows nothing but the tool fault below
#
# LeakSanitizer stops every thread to look for leaks at exit; on a loaded
# machine that step itself can crash ("Tracer caught signal 11"), which it
# reports as "LeakSanitizer has encountered a fatal error" with no leak
# listed and status 1. Such a run says nothing about the program, so it is
# run again (at most twice more) and only the last run's output is passed
# on, after a note on stderr unless --quiet. A run that reports anything (a
# leak, an address error, undefined behaviour, a failed test) or fails in
# any other way is passed on as it is.
set -uo pipefail

tool_fault_only() {
  grep -q "LeakSanitizer has encountered a fatal error" "$1" &&
    ! grep -q -E "ERROR: [A-Za-z]+Sanitizer|runtime error:|SUMMARY: [A-Za-z]+Sanitizer|\[  FAILED  \]" "$1"
}

if [ "${1:-}" = "--tool-fault-only" ]; then
  tool_fault_only "$2"
  exit
fi

quiet=
if [ "${1:-}" = "--quiet" ]; then quiet=1; shift; fi
logs=$(mktemp -d "${TMPDIR:-/tmp}/sanitized-XXXXXX") || exit 125
trap 'rm -rf "$logs"' EXIT
faults=0
while :; do
  "$@" >"$logs/out" 2>"$logs/err"
  status=$?
  [ "$status" -ne 0 ] && [ "$faults" -lt 2 ] && cat "$logs/out" "$logs/err" >"$logs/all" &&
    tool_fault_only "$logs/all" || break
  faults=$((faults + 1))
done
[ "$faults" -gt 0 ] && [ -z "$quiet" ] &&
  echo "sanitized.sh: LeakSanitizer failed by itself (no report) in $faults earlier run(s)" >&2
cat "$logs/out"
cat "$logs/err" >&2
exit "$status"
