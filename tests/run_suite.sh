#!/usr/bin/env bash
# Runs one GoogleTest program (a suite, or a share of one) and passes only when
# GoogleTest reached its summary with nothing failed. Under Wine a stack
# overflow ends the program at once, without the summary and, after earlier
# failures, with status 0: the status alone would let such a crash, and every
# failure printed before it, pass.
#
#   run_suite.sh COMMAND [ARGUMENTS...]
set -uo pipefail
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
"$@" >"$out" 2>&1
status=$?
cat "$out"
if ! grep -aqE '^\[  PASSED  \] [0-9]+ tests?\.' "$out"; then
  echo "run_suite.sh: the program ended (status $status) before GoogleTest's summary: a crash it could not report, such as a stack overflow"
  exit 1
fi
if grep -aq '^\[  FAILED  \]' "$out"; then
  [[ $status -ne 0 ]] || echo "run_suite.sh: GoogleTest reported failures, yet the program ended with status 0"
  exit 1
fi
exit "$status"
