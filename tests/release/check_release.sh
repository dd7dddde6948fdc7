#!/usr/bin/env bash
# A release zip against the repo it was made from:
# - its name, the DLL's version resource and the change log's newest entry all
#   carry the version in VERSION, and the resource's copyright is the licence's;
# - it opens to one folder, bevelkit-<version>/, holding exactly bevelkit.dll,
#   README.txt, CHANGELOG.txt, LICENSE.txt and docs/: a page for each
#   committed Markdown page (README.md as index.html), changes.html, the
#   search page with its script and index, the stylesheet and the committed
#   pictures, unchanged;
# - every text file has Windows line ends and is the repo's file (or, for the
#   pages, a rendering of it with every table, a navigation bar to every page,
#   and no Markdown left over), and every link and picture of the pages, down
#   to the heading a link names, resolves inside the zip;
# - CHANGELOG.txt is plain text, its newest entry dated by the release, and
#   it and changes.html hold every entry of CHANGELOG.md;
# - the pages pass browser_check.js in headless Chromium;
# - its entries are sorted, with one fixed time (even seconds, of the last
#   commit or SOURCE_DATE_EPOCH), mode 0644 and no extra fields;
# - the DLL has no debug sections, no debug link and a PE time stamp of 0, and
#   passes the one-export and system-imports check (version_resource_test
#   loads it under Wine and reads its version resource).
# Usage: check_release.sh ZIP [DIR]; the zip's folder is unpacked as DIR (kept)
# or into a temporary folder.
set -euo pipefail
zip="$(realpath "$1")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
fail() { echo "check_release: $*" >&2; exit 1; }

version="$(head -n1 "$root/VERSION")"
[[ "$version" =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)$ ]] || fail "VERSION is not major.minor.patch: '$version'"
numbers="${BASH_REMATCH[1]}, ${BASH_REMATCH[2]}, ${BASH_REMATCH[3]}, 0"
top="bevelkit-$version"

[[ "$(basename "$zip")" == "$top.zip" ]] || fail "the zip is $(basename "$zip"), VERSION is $version"
newest="$(grep -m1 '^## ' "$root/CHANGELOG.md" | awk '{print $2}')"
[[ "$newest" == "$version" ]] || fail "CHANGELOG.md's newest entry is '$newest', VERSION is $version"

# Entries: exactly the expected files, all in the one folder, in byte order.
pages="$(git -C "$root" ls-files -- 'docs/*.md')"
pictures="$(git -C "$root" ls-files -- docs | grep -iE '\.(png|jpe?g|gif|svg)$' || true)"
[[ -n "$pages" ]] || fail "the repo has no pages under docs/"
rendered() { sed -E 's|^docs/README\.md$|docs/index.html|; s|\.md$|.html|' <<<"$1"; }
generated="docs/changes.html docs/search.html docs/search-index.js"
expected="$(printf "$top/%s\n" CHANGELOG.txt LICENSE.txt README.txt bevelkit.dll docs/style.css docs/search.js \
              $(rendered "$pages") $generated $pictures | LC_ALL=C sort)"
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
  dir="$(mktemp -d)/$top"
  trap 'rm -rf "$(dirname "$dir")"' EXIT
fi
dir="$(realpath -m "$dir")"
rm -rf "$dir" "$dir.unzip"
mkdir -p "$dir.unzip"
unzip -q "$zip" -d "$dir.unzip"
mv "$dir.unzip/$top" "$dir"
rm -rf "$dir.unzip"

# Text files: Windows line ends throughout, and the repo's text.
crlf() { sed 's/$/\r/' "$1"; }
for f in README.txt CHANGELOG.txt LICENSE.txt docs/style.css docs/search.js $(rendered "$pages") $generated; do
  if grep -qv $'\r$' "$dir/$f"; then fail "$f has lines without a Windows line end"; fi
done
cmp -s <(crlf "$root/LICENSE") "$dir/LICENSE.txt" || fail "LICENSE.txt is not the repo's LICENSE"
cmp -s <(crlf "$root/docs/style.css") "$dir/docs/style.css" || fail "docs/style.css is not the repo's"
cmp -s <(crlf "$root/docs/search.js") "$dir/docs/search.js" || fail "docs/search.js is not the repo's"

# CHANGELOG.txt: plain text for Notepad, the newest entry dated by the
# release, and every entry of CHANGELOG.md in it and in changes.html.
changes="$dir/CHANGELOG.txt"
marks="$(grep -nE '^#|`|\*\*|\]\(' "$changes" || true)"
[[ -z "$marks" ]] || fail "CHANGELOG.txt holds Markdown marks:
$(head -n3 <<<"$marks")"
released="$(TZ=UTC date -d "@$((epoch & ~1))" +%Y-%m-%d)"
[[ "$(grep -m1 -E '^[0-9]+\.[0-9]+\.[0-9]+' "$changes" | tr -d '\r')" == "$version ($released)" ]] ||
  fail "CHANGELOG.txt's newest entry is not headed '$version ($released)'"
changesText="$(sed 's/<[^>]*>//g' "$dir/docs/changes.html")"
logged=0
while IFS= read -r entry; do
  grep -qF -- "$entry" "$changes" || fail "CHANGELOG.txt lacks the entry '$entry'"
  grep -qF -- "$entry" <<<"$changesText" || fail "changes.html lacks the entry '$entry'"
  logged=$((logged + 1))
done < <(grep -E '^- ' "$root/CHANGELOG.md" | sed -E 's/^- //; s/`//g' | cut -c1-50)
((logged)) || fail "CHANGELOG.md has no entries"
for f in $pictures; do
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
for want in "FILEVERSION $numbers" "PRODUCTVERSION $numbers" "VALUE \"FileVersion\", \"$version.0\"" \
            "VALUE \"ProductVersion\", \"$version\"" "VALUE \"LegalCopyright\", \"$copyright\"" \
            "VALUE \"ProductName\", \"Bevelkit\"" "VALUE \"OriginalFilename\", \"bevelkit.dll\""; do
  grep -qF "$want" <<<"$resource" || fail "the version resource lacks: $want"
done

# README.txt: the version, the version Explorer shows, and the way to the docs.
readme="$dir/README.txt"
[[ "$(head -n1 "$readme")" == "Bevelkit $version"$'\r' ]] || fail "README.txt does not open with 'Bevelkit $version'"
grep -qF "File version reads $version.0 and Product version reads $version" "$readme" ||
  fail "README.txt does not give the versions as Explorer shows them"
grep -qF 'docs\index.html' "$readme" || fail "README.txt does not point at docs\\index.html"

# The pages: each a whole HTML page with the stylesheet and a bar that leads
# to every page, each of the source's tables rendered, no Markdown left over.
navigation="$( (rendered "$pages"; echo docs/changes.html) | sed 's|^docs/||' | LC_ALL=C sort)"
for page in $pages; do
  html="$dir/$(rendered "$page")"
  name="$(rendered "$page")"
  [[ "$(head -n1 "$html")" == $'<!DOCTYPE html>\r' ]] || fail "$name is not an HTML page"
  grep -qF '<link rel="stylesheet" href="style.css">' "$html" || fail "$name does not link the stylesheet"
  bar="$(sed -n '/^<nav class="bar"/,/^<\/nav>/p' "$html" | grep -oE 'href="[^"]*"' | sed 's/^href="//; s/"$//' | LC_ALL=C sort)"
  [[ "$bar" == "$navigation" ]] || fail "$name's navigation bar does not lead to every page:
$(diff <(echo "$navigation") <(echo "$bar") || true)"
  tables="$(grep -cE '^\|( *:?-+:? *\|)+ *$' "$root/$page" || true)"
  [[ "$(grep -o '<table>' "$html" | wc -l)" == "$tables" ]] || fail "$name does not have the $tables tables of $page"
  if grep -qE '^```|^\|.*\|\r?$|\]\(|href="[^"]*\.md[#"]' "$html"; then fail "$name holds Markdown that was not rendered"; fi
done

# Every link and picture of the pages stays inside the zip; a link to a
# heading finds that heading's id in the page it leads to.
links=0
for page in $pages $generated; do
  [[ "$page" == *.js ]] && continue
  html="$dir/$(rendered "$page")"
  while IFS= read -r target; do
    [[ -z "$target" || "$target" =~ ^[a-zA-Z][a-zA-Z0-9+.-]*: ]] && continue
    file="${target%%#*}"
    anchor=""
    [[ "$target" == *"#"* ]] && anchor="${target#*#}"
    resolved="$html"
    [[ -z "$file" ]] || resolved="$(realpath -m "$(dirname "$html")/${file//%20/ }")"
    [[ "$resolved" == "$dir"/* && -f "$resolved" ]] || fail "$(rendered "$page") links to $target, which is not in the zip"
    [[ -z "$anchor" ]] || grep -qF "id=\"$anchor\"" "$resolved" ||
      fail "$(rendered "$page") links to $target, but that page has no heading $anchor"
    links=$((links + 1))
  done < <(grep -oE '(href|src)="[^"]*"' "$html" | sed -E 's/^(href|src)="//; s/"$//')
done

# The pages in a real browser: layout, pictures, anchors, search and
# accessibility.
browser="$(bash "$here/browser_check.sh" "$dir/docs")" || exit 1
echo "$browser"

echo "check_release: $(basename "$zip"): $(wc -l <<<"$entries") entries in $top/, version $version throughout," \
  "$(wc -w <<<"$pages") pages rendered, $links links inside the zip, CRLF text, DLL stripped with one export and" \
  "system imports only"
