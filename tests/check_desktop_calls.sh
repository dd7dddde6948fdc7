#!/usr/bin/env bash
# Changes to what every Wine process shares (system colours, posted input, the
# foreground window) go through tests/support/desktop.*, which fails a test
# that makes them while it runs beside others. This check fails when a test
# source makes such a call itself.
set -euo pipefail
tests="$1"
calls='\b(SetSysColors|PostMessage[AW]?|SendInput|keybd_event|mouse_event|SetCursorPos|SetForegroundWindow|SystemParametersInfo[AW]?)\s*\('
found=$(grep -rnE "$calls" "$tests" --include='*.cpp' --include='*.h' | grep -v "^$tests/support/desktop\.") || true
if [[ -n "$found" ]]; then
  echo "desktop-wide calls outside tests/support/desktop.*: use its helpers, in a suite whose name ends in Alone"
  echo "$found"
  exit 1
fi
echo "no desktop-wide call outside tests/support/desktop.*"
