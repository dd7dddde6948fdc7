#!/usr/bin/env bash
# A release zip against the repo it was made from:
# - its name, the DLL's version resource and the change log's newest entry all
#   carry the version in VERSION, and the resource's copyright is the licence's;
# - it holds exactly bevelkit.dll, README.txt, CHANGELOG.md, LICENSE and the
#   committed docs pages and pictures, the repo's files unchanged, and every
#   link between the pages leads to a file inside the zip;
# - its entries are sorted, with one fixed time (even seconds, of the last
#   commit or SOURCE_DATE_EPOCH), mode 0644 and no extra fields;
# - the DLL has no debug sections, no debug link and a PE time stamp of 0, and
#   passes the one-export and system-imports check (version_resource_test
#   loads it under Wine and reads its version resource).
# Usage: check_release.sh ZIP [DIR]; the zip is unpacked into DIR (kept) or a
# temporary folder.
set -euo pipefail
zip="$(realpath "$1")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
fail() { echo "check_release: $*" >&2; exit 1; }

version="$(head -n1 "$root/VERSION")"
[[ "$version" =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)$ ]] || fail "VERSION is not major.minor.patch: '$version'"
numbers="${BASH_REMATCH[1]}, ${BASH_REMATCH[2]}, ${BASH_REMATCH[3]}, 0"

[[ "$(basename "$zip")" == "bevelkit-$version.zip" ]] || fail "the zip is $(basename "$zip"), VERSION is $version"
newest="$(grep -m1 '^## ' "$root/CHANGELOG.md" | awk '{print $2}')"
[[ "$newest" == "$version" ]] || fail "CHANGELOG.md's newest entry is '$newest', VERSION is $version"

# Entries: exactly the expected files, in byte order.
docs="$(git -C "$root" ls-files -- docs | grep -iE '\.(md|png|jpe?g|gif|svg)$' || true)"
expected="$(printf '%s\n' CHANGELOG.md LICENSE README.txt bevelkit.dll $docs | LC_ALL=C sort)"
entries="$(zipinfo -1 "$zip")"
[[ "$entries" == "$expected" ]] || fail "entries differ from the expected list:
$(diff <(echo "$expected") <(echo "$entries") || true)"

# One fixed time, fixed modes, no extra fields.
epoch="${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 315532800)}"
stamp="$(TZ=UTC date -d "@$((epoch & ~1))" +%Y%m%d.%H%M%S)"
while read -r mode _ _ _ _ _ time name; do
  [[ "$mode" == "-rw-r--r--" ]] || fail "$name has mode $mode"
  [[ "$time" == "$stamp" ]] || fail "$name has time $time, not $stamp"
done < <(TZ=UTC zipinfo -T -s "$zip" | grep '^-')
extras="$(zipinfo -v "$zip" | grep -E 'length of extra field:' | grep -vc ' 0 bytes' || true)"
[[ "$extras" == 0 ]] || fail "$extras entries carry extra fields (times or owners)"

dir="${2:-}"
if [[ -z "$dir" ]]; then
  dir="$(mktemp -d)"
  trap 'rm -rf "$dir"' EXIT
fi
dir="$(realpath -m "$dir")"
rm -rf "$dir"
mkdir -p "$dir"
unzip -q "$zip" -d "$dir"

for f in CHANGELOG.md LICENSE $docs; do
  cmp -s "$root/$f" "$dir/$f" || fail "$f in the zip is not the repo's"
done

# The DLL as shipped.
dll="$dir/bevelkit.dll"
bash "$root/tests/check_dll.sh" "$dll" >/dev/null
sections="$(i686-w64-mingw32-objdump -h "$dll")"
if grep -qE ' \.(debug_|gnu_debuglink)' <<<"$sections"; then fail "bevelkit.dll carries debug sections or a debug link"; fi
header="$(od -An -tu4 -j60 -N4 "$dll" | tr -d ' ')"
peStamp="$(od -An -tu4 -j$((header + 8)) -N4 "$dll" | tr -d ' ')"
[[ "$peStamp" == 0 ]] || fail "bevelkit.dll's PE time stamp is $peStamp, not 0"
resource="$(i686-w64-mingw32-windres -i "$dll" -O rc)"
copyright="$(grep -m1 '^Copyright ' "$root/LICENSE")"
for want in "FILEVERSION $numbers" "PRODUCTVERSION $numbers" "VALUE \"FileVersion\", \"$version\"" \
            "VALUE \"ProductVersion\", \"$version\"" "VALUE \"LegalCopyright\", \"$copyright\"" \
            "VALUE \"ProductName\", \"Bevelkit\"" "VALUE \"OriginalFilename\", \"bevelkit.dll\""; do
  grep -qF "$want" <<<"$resource" || fail "the version resource lacks: $want"
done

# README.txt: Windows line ends, the version, and only pages that are there.
readme="$dir/README.txt"
[[ "$(head -n1 "$readme")" == "Bevelkit $version"$'\r' ]] || fail "README.txt does not open with 'Bevelkit $version'"
if grep -qv $'\r$' "$readme"; then fail "README.txt has lines without a Windows line end"; fi
for page in $(grep -oE 'docs\\[^ ]+\.md' "$readme" | tr '\\' / || true); do
  [[ -f "$dir/$page" ]] || fail "README.txt names $page, which the zip lacks"
done
for page in $(grep -iE '\.md$' <<<"$docs" || true); do
  grep -qF "$(tr / '\\' <<<"$page")" "$readme" || fail "README.txt does not list $page"
done

# Links between the pages and to their pictures (inline, reference-style and
# HTML images) stay inside the zip.
links=0
for page in $(grep -iE '\.md$' <<<"$docs" || true); do
  from="$(dirname "$dir/$page")"
  while IFS= read -r target; do
    target="${target%%#*}"
    target="${target%% *}"
    [[ -z "$target" || "$target" =~ ^[a-zA-Z][a-zA-Z0-9+.-]*: ]] && continue
    resolved="$(realpath -m "$from/${target//%20/ }")"
    [[ "$resolved" == "$dir"/* && -f "$resolved" ]] || fail "$page links to $target, which is not in the zip"
    links=$((links + 1))
  done < <(grep -oE '\]\([^)]*\)|src="[^"]*"|^ {0,3}\[[^]]+\]: *[^ ]+' "$dir/$page" |
           sed -E 's/^\]\(//; s/\)$//; s/^src="//; s/"$//; s/^ *\[[^]]+\]: *//; s/^<(.*)>$/\1/')
done

echo "check_release: $(basename "$zip"): $(wc -l <<<"$entries") entries, version $version throughout," \
  "$links links inside the zip, DLL stripped with one export and system imports only"
