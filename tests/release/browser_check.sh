#!/usr/bin/env bash
# Runs browser_check.js on an unpacked docs folder in Debian's headless
# Chromium. Installs what it needs when it is missing: the chromium package,
# and playwright-core and axe-core from npm into build/docs-check (never into
# the repo).
# Usage: browser_check.sh DOCS_DIR [SCREENSHOTS_DIR]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
modules="$root/build/docs-check"
fail() { echo "browser_check: $*" >&2; exit 1; }

if ! dpkg-query -W -f='${Status}' chromium 2>/dev/null | grep -q 'install ok installed'; then
  echo "browser_check: installing chromium" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=600 update -qq >/dev/null
  apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends chromium >/dev/null
fi
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "browser_check: installing nodejs and npm" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=600 update -qq >/dev/null
  apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends nodejs npm >/dev/null
fi
command -v node >/dev/null && command -v npm >/dev/null || fail "node and npm are needed"

# The versions the check was written against; a different one installs anew.
wanted=(playwright-core@1.65.1 axe-core@4.14.1)
installed() {
  local p name version
  for p in "${wanted[@]}"; do
    name="${p%@*}" version="${p##*@}"
    [[ "$(node -p "require('$modules/node_modules/$name/package.json').version" 2>/dev/null)" == "$version" ]] || return 1
  done
}
if ! installed; then
  mkdir -p "$modules"
  # Several checks may start at once: one installs, the others wait for it.
  (
    flock 9
    installed || npm install --prefix "$modules" --no-audit --no-fund --no-save --silent "${wanted[@]}" >&2
  ) 9>"$modules/.lock"
  installed || fail "installing ${wanted[*]} into build/docs-check failed"
fi

NODE_PATH="$modules/node_modules" node "$here/browser_check.js" "$@"
