#!/usr/bin/env bash
# scripts/test runs a failed test once more; its output must name every test
# that needed the second run, just before ctest's summary. Runs ctest on a
# small project whose first test fails once and then passes.
set -euo pipefail
root="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work/project"
cat >"$work/project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(second_runs NONE)
enable_testing()
add_test(NAME suite.FailsOnce COMMAND sh -c "test -f ran || { touch ran; exit 1; }")
add_test(NAME suite.Passes COMMAND true)
CMAKE
cmake -S "$work/project" -B "$work/build" >/dev/null
source "$root/scripts/env.sh"
run() { (cd "$work/build" && ctest --repeat until-pass:2 2>&1 | name_second_runs); }
expect() {  # the line naming the second runs, then the summary line
  local out="$1" named="$2"
  if ! grep -A1 -x "needed a second run: $named" <<<"$out" | tail -1 | grep -q "^100% tests passed, 0 tests failed out of 2$"; then
    echo "expected \"needed a second run: $named\" just before the summary, got:"
    echo "$out"
    exit 1
  fi
}
expect "$(run)" "suite.FailsOnce"
expect "$(run)" "none"
echo "the tests that needed a second run are named before the summary"
