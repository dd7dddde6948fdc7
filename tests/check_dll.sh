#!/usr/bin/env bash
# The shipped DLL: PE32 for i386, exactly one export (QIXOPluginMain,
# undecorated), imports from Windows system DLLs only, and at most 64 KB.
set -euo pipefail
dll="$1"
dump="$(i686-w64-mingw32-objdump -p "$dll")"
fail() { echo "check_dll: $*" >&2; exit 1; }

grep -q 'file format pei-i386' <<<"$dump" || fail "not a PE32 i386 image"
grep -q '^Magic[[:space:]]*010b' <<<"$dump" || fail "optional header is not PE32"

exports="$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | grep -E '^\s+\[' | awk '{print $NF}')"
[[ "$exports" == "QIXOPluginMain" ]] || fail "exports are: $(echo $exports)"

allowed="KERNEL32.dll USER32.dll GDI32.dll msvcrt.dll"
imports="$(grep 'DLL Name:' <<<"$dump" | awk '{print $3}')"
for d in $imports; do
  ok=0
  for a in $allowed; do [[ "${d,,}" == "${a,,}" ]] && ok=1; done
  ((ok)) || fail "imports from $d"
done
size="$(stat -c %s "$dll")"
((size <= 65536)) || fail "$(basename "$dll") is $size bytes, over 64 KB (65,536)"
echo "check_dll: $(basename "$dll") exports QIXOPluginMain only; imports: $(echo $imports); $size bytes"
