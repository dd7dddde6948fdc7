#!/usr/bin/env bash
# Runs a test program against the trap build and names the function and line
# of every trap it hit: the stand-in host writes "trap (illegal instruction) at
# DLL+0xOFFSET", which addr2line reads from that DLL's .debug file in the trap
# build's folder. A trap fails the test whatever the program's status.
#
#   run_trapped.sh TRAP_FOLDER COMMAND [ARGUMENTS...]
set -uo pipefail
folder="$1"
shift
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
"$@" >"$out" 2>&1
status=$?
cat "$out"
traps="$(grep -aoE 'trap \(illegal instruction\) at [A-Za-z0-9_.-]+\+0x[0-9a-f]+' "$out" | sed -E 's/.* at //' | sort -u)"
[[ -z "$traps" ]] && exit "$status"
for t in $traps; do
  dll="${t%+*}" offset="${t#*+}"
  debug="$folder/$dll.debug"
  [[ -f "$debug" ]] || debug="$folder/$(echo "$dll" | tr '[:upper:]' '[:lower:]').debug"
  if [[ ! -f "$debug" ]]; then
    echo "TRAP at $t (no $dll.debug in the trap build to name it)"
    continue
  fi
  base="$(i686-w64-mingw32-objdump -p "$debug" | awk '$1 == "ImageBase" { print $2 }')"
  address="$(printf '0x%x' $((0x$base + offset)))"
  echo "TRAP: undefined behaviour at $t:"
  # The i686 symbols lose their leading underscore: put it back for c++filt.
  i686-w64-mingw32-addr2line -f -i -p -e "$debug" "$address" |
    sed -E 's/(^|\) )(Z[0-9NL])/\1_\2/' | c++filt | sed 's/^/  /'
done
exit 1
