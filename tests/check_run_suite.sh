#!/usr/bin/env bash
# tests/run_suite.sh fails a suite whose program ends before GoogleTest's
# summary or reports a failure, whatever its status, and passes a whole run.
set -uo pipefail
run="$(dirname "${BASH_SOURCE[0]}")/run_suite.sh"
failures=0
expect() {  # passes or fails, what the program prints, its status
  local want="$1" printed="$2" status="$3" got=passes
  bash "$run" bash -c "printf '$printed'; exit $status" >/dev/null 2>&1 || got=fails
  if [[ $got != "$want" ]]; then
    echo "a program printing '$printed' with status $status $got under run_suite.sh"
    failures=$((failures + 1))
  fi
}
passed='[==========] 2 tests from 1 test suite ran. (3 ms total)\r\n[  PASSED  ] 2 tests.\r\n'
expect passes "$passed" 0
expect passes '[  PASSED  ] 1 test.\n' 0
expect fails "$passed" 3                                                 # a crash after the summary
expect fails '[ RUN      ] A.Fails\n[  FAILED  ] A.Fails (0 ms)\n[ RUN      ] A.Overflows\n' 0  # a stack overflow after a failure
expect fails '[ RUN      ] A.Overflows\n' 1
expect fails '' 0                                                        # nothing run at all
expect fails '[  PASSED  ] 1 test.\n[  FAILED  ] 1 test, listed below:\n[  FAILED  ] A.Fails\n' 0
exit $((failures > 0))
