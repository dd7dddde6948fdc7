# Shared by the scripts: the private Wine prefix and the build folder.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# BEVELKIT_BUILD names another build folder (the test of the gate below builds
# apart from build/); the prefixes and the fetched sources stay under build/.
build="${BEVELKIT_BUILD:-$root/build}"
export WINEPREFIX="$root/build/wine"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win32 2>/dev/null || true

# Wine's 32-bit loader, which starts every program the tests, the gallery and
# the playground run. BEVELKIT_WINE_LOADER stands in for it only in the test of
# the gate below.
wine_loader="${BEVELKIT_WINE_LOADER:-/usr/lib/wine/wine}"

# Answers whether this machine starts Wine's 32-bit programs. When it does not,
# wine_refusal holds the answer the loader got, as the shell gave it, and
# wine_refusal_status its status: 126 with "Exec format error" is a kernel
# whose 32-bit emulation is off.
wine_starts() {
  wine_refusal="" wine_refusal_status=0
  local out
  out="$("$wine_loader" --version 2>&1)" && return 0
  wine_refusal_status=$?
  wine_refusal="$(tail -n 1 <<<"$out")"
  wine_refusal="${wine_refusal#"${BASH_SOURCE[0]}: line "*": "}"  # the shell's own prefix
  [[ -n "$wine_refusal" ]] || wine_refusal="$wine_loader --version ended with status $wine_refusal_status"
  return 1
}

configure_and_build() {
  configure_build
  cmake --build "$build" -j"$(nproc)" -- --no-print-directory >/dev/null
}

configure_build() {
  cmake -S "$root" -B "$build" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/i686-w64-mingw32.cmake" \
    -DBENCHMARK_SOURCE_DIR="$root/build/third_party/benchmark" >/dev/null
}

# A persistent wineserver for the prefix (one may already be running) and a
# warm-up, so that each test program starts in milliseconds.
start_wine() {
  wineserver -p 2>/dev/null || true
  wine wineboot >/dev/null 2>&1 || true
}

stop_wine() {
  wineserver -k 2>/dev/null || true
}

# Filters ctest's output, run with --repeat until-pass: passes every line on as
# it comes and, just before ctest's summary, lists the ten slowest tests and
# names every test that ran more than once ("needed a second run: ..."), so
# that a retry never goes unseen.
name_second_runs() {
  awk '
    /^[0-9]+% tests passed, / { held = 1 }
    held { summary[n++] = $0; next }
    { print; fflush() }
    match($0, /Test +#[0-9]+: [^ ]+/) {
      name = substr($0, RSTART, RLENGTH)
      sub(/^Test +#[0-9]+: /, "", name)
      if (++runs[name] == 2) rerun[m++] = name
      if (match($0, /[0-9.]+ sec$/)) {
        if (!(name in took)) named[k++] = name
        took[name] = substr($0, RSTART, RLENGTH - 4) + 0
      }
    }
    END {
      if (k) print "slowest tests:"
      for (j = 0; j < 10 && j < k; j++) {
        best = j
        for (i = j + 1; i < k; i++) if (took[named[i]] > took[named[best]]) best = i
        t = named[j]; named[j] = named[best]; named[best] = t
        printf "  %8.2f s  %s\n", took[named[j]], named[j]
      }
      line = "needed a second run:"
      if (m == 0) line = line " none"
      for (i = 0; i < m; i++) line = line " " rerun[i]
      print line
      for (i = 0; i < n; i++) print summary[i]
    }'
}
