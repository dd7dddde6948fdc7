#!/usr/bin/env bash
# browser_check.js on a small docs folder that has one fault of each kind it
# looks for: it must fail and name every one of them.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
fail() { echo "browser_check_test: $*" >&2; exit 1; }

dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cp "$root/docs/images/placard-raised-classic.png" "$dir/p.png"
cp "$root/docs/search.js" "$dir/search.js"
echo 'var SEARCH_INDEX = [];' >"$dir/search-index.js"
head='<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><title>Fixture</title></head><body>'
bar='<nav class="bar" aria-label="Pages"><a href="index.html">Contents</a> <a href="other.html">Other</a></nav>'
cat >"$dir/index.html" <<HTML
$head$bar<main><h1>Faults</h1>
<p><img src="p.png"></p>
<div style="width: 2000px">wide</div>
<p><a href="other.html#nowhere">a lost anchor</a></p>
<script>console.error("boom")</script>
</main></body></html>
HTML
cat >"$dir/other.html" <<HTML
$head$bar<main><h1>Other</h1>
<table><thead><tr><th>Property</th></tr></thead><tbody><tr class="member" id="Gone"><td>Gone</td></tr></tbody></table>
</main></body></html>
HTML
cat >"$dir/search.html" <<HTML
$head$bar<main><h1>Search</h1><input id="q" aria-label="Search"><p id="summary"></p><ol id="results"></ol></main>
<script src="search-index.js"></script><script src="search.js"></script></body></html>
HTML

if out="$(bash "$here/browser_check.sh" "$dir" 2>&1)"; then fail "passed a folder full of faults:
$out"; fi
for want in "index.html: p.png has no alt text" "index.html: p.png gives null x null" \
            "index.html at 1280 px: div spans" "index.html: console error: boom" \
            "index.html links to other.html#nowhere, which is not there" \
            "searching for Gone does not list other.html#Gone" "index.html: axe: image-alt"; do
  grep -qF -- "$want" <<<"$out" || fail "did not report '$want':
$out"
done
echo "browser_check_test: each fault of the fixture reported"
