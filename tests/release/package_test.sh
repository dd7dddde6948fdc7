#!/usr/bin/env bash
# The release zip made from this build's DLL: packed twice, once from a copy
# with other file times and a different umask, it must come out byte for byte
# the same; then it is checked against the repo (check_release.sh) and left
# unpacked in OUT/unpacked for the version-resource test under Wine.
# Usage: package_test.sh DLL OUT
set -euo pipefail
dll="$1" out="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
release="$here/../../scripts/release"
fail() { echo "package_test: $*" >&2; exit 1; }

rm -rf "$out"
mkdir -p "$out/other"
first="$("$release" --package "$dll" "$out/first")"
cp "$dll" "$out/other/bevelkit.dll"
touch -d '2001-02-03 04:05:06' "$out/other/bevelkit.dll"
second="$(umask 077 && "$release" --package "$out/other/bevelkit.dll" "$out/second")"
cmp "$first" "$second" || fail "two packings of the same DLL differ"
bash "$here/check_release.sh" "$first" "$out/unpacked"
