# Shared by the scripts: the private Wine prefix and the build folder.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
export WINEPREFIX="$build/wine"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win32 2>/dev/null || true

configure_and_build() {
  cmake -S "$root" -B "$build" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/i686-w64-mingw32.cmake" >/dev/null
  cmake --build "$build" -j"$(nproc)" -- --no-print-directory >/dev/null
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
