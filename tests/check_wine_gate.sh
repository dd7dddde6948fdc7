#!/usr/bin/env bash
# The gate for a kernel that refuses 32-bit programs, both ways:
# - with a stand-in for Wine's 32-bit loader that the kernel itself refuses
#   (an ELF image for another processor: "Exec format error", status 126),
#   scripts/setup ends with status 3 and names the cause, and scripts/test
#   builds the DLL in a folder of its own, runs a check that needs no Wine,
#   names the suites it could not run with the kernel's answer, passes under
#   CI=true, ends with status 3 by hand, and fails under CI when a check fails;
# - a loader that starts and fails (a broken Wine) fails setup and the run;
# - without the stand-in, the gate asks the real loader and agrees with it.
# Usage: check_wine_gate.sh ROOT WORK
set -euo pipefail
root="$1" work="$2"
# What the gate is asked here is this test's own choice, not the caller's.
unset BEVELKIT_WINE_LOADER BEVELKIT_BUILD
fail() { echo "check_wine_gate: $*" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"

# An ELF header for 32-bit ARM: the kernel refuses it as it refuses an i386
# program when its 32-bit emulation is off.
loader="$work/wine"
printf '\177ELF\001\001\001\000\000\000\000\000\000\000\000\000\002\000\050\000\001\000\000\000' >"$loader"
head -c 64 /dev/zero >>"$loader"
chmod +x "$loader"
answer=0
"$loader" --version >/dev/null 2>&1 || answer=$?
((answer == 126)) || fail "the stand-in loader was not refused as an exec format error (status $answer)"

# The gate on its own.
(
  source "$root/scripts/env.sh"
  [[ "$wine_loader" == /usr/lib/wine/wine ]] || fail "the gate does not ask the real loader by default: $wine_loader"
  real=0
  /usr/lib/wine/wine --version >/dev/null 2>&1 || real=1
  gate=0
  wine_starts || gate=1
  ((gate == real)) || fail "the gate says $gate, the real loader $real"
  BEVELKIT_WINE_LOADER="$loader" source "$root/scripts/env.sh"
  ! wine_starts || fail "the gate let the refused loader through"
  ((wine_refusal_status == 126)) || fail "the refusal's status is $wine_refusal_status"
  [[ "$wine_refusal" == *"Exec format error"* ]] || fail "the refusal does not give the kernel's answer: $wine_refusal"
)

export BEVELKIT_WINE_LOADER="$loader" BEVELKIT_BUILD="$work/build"
status=0
"$root/scripts/setup" >"$work/setup.log" 2>&1 || status=$?
((status == 3)) || { cat "$work/setup.log"; fail "scripts/setup ended with status $status, not 3"; }
grep -q "Exec format error" "$work/setup.log" || { cat "$work/setup.log"; fail "scripts/setup does not name the cause"; }

# A loader that starts but fails is a broken Wine, not a kind of machine:
# setup fails, and so does scripts/test, under CI too.
cat >"$work/broken-wine" <<'SH'
#!/bin/sh
echo "wine: could not load kernel32.dll" >&2
exit 1
SH
chmod +x "$work/broken-wine"
st=0
BEVELKIT_WINE_LOADER="$work/broken-wine" CI=true "$root/scripts/test" -R '^dll_exports_imports$' \
  >"$work/broken.log" 2>&1 </dev/null || st=$?
((st == 1)) || { cat "$work/broken.log"; fail "with a broken loader scripts/test ended with status $st, not 1"; }
grep -q "could not load kernel32.dll" "$work/broken.log" || { cat "$work/broken.log"; fail "the broken loader's answer is not shown"; }
! grep -q "NOT RUN" "$work/broken.log" || { cat "$work/broken.log"; fail "a broken Wine was taken for a kind of machine"; }

# scripts/test, a check that needs no Wine selected, as CI and by hand.
run() {  # LOG CI -- the status of scripts/test
  local st=0
  CI="$2" "$root/scripts/test" -R '^dll_exports_imports$' >"$1" 2>&1 </dev/null || st=$?
  echo "$st"
}
expect_block() {
  local log="$1" line
  for line in "NOT RUN on this machine, which cannot start 32-bit programs" "Exec format error" \
              "ia32_emulation=on" "    bevel.*  every GoogleTest suite of tests/bevel" "    chaos.fixed_seeds" \
              "    e2e.every_control_in_turn_in_both_styles_re_created_in_one_session" "    release_zip_version_resource"; do
    grep -qF -- "$line" "$log" || { cat "$log"; fail "the block lacks: $line"; }
  done
  ! grep -qE '^    (dll_exports_imports|release_zip|wine_gate|wine\.start|wine\.stop)$' "$log" ||
    { cat "$log"; fail "the block names a check that needs no Wine, or the wineserver fixture"; }
}
st="$(run "$work/ci.log" true)"
((st == 0)) || { cat "$work/ci.log"; fail "under CI the run ended with status $st"; }
grep -q '^100% tests passed, 0 tests failed out of 1$' "$work/ci.log" || { cat "$work/ci.log"; fail "the check did not run"; }
grep -qE 'Test +#[0-9]+: dll_exports_imports \.+ +Passed' "$work/ci.log" || fail "the DLL check did not run"
expect_block "$work/ci.log"

st="$(run "$work/hand.log" "")"
((st == 3)) || { cat "$work/hand.log"; fail "by hand the run ended with status $st, not 3"; }
expect_block "$work/hand.log"
grep -q "not a whole run (status 3)" "$work/hand.log" || fail "by hand the run does not say it is not a whole run"

# A check that fails fails the run under CI too: the DLL grown past 64 KB
# (the build leaves a DLL newer than its sources as it is).
size="$(stat -c %s "$work/build/bevelkit.dll")"
head -c $((65537 - size)) /dev/zero >>"$work/build/bevelkit.dll"
st="$(run "$work/failing.log" true)"
((st != 0)) || { cat "$work/failing.log"; fail "a failing check passed under CI"; }
grep -q "over 64 KB" "$work/failing.log" || { cat "$work/failing.log"; fail "the failing check is not named"; }
expect_block "$work/failing.log"
echo "check_wine_gate: the gate runs what needs no Wine, names the rest, passes only under CI, and fails on a failure"
