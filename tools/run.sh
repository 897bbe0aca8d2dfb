#!/usr/bin/env bash
# Sets up a fresh machine, builds the client and runs it on the sample game
# (headless unless --window is passed and a display exists), writing the last
# frame to build/screenshots/last.png. Extra arguments go to farrowind.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
build="${FW_BUILD_DIR:-build/release}"
# The package check and CMake's configure run when something they depend on
# changed: the package list (or the setup script) since the last check, or
# no configured tree yet. A configured tree reconfigures itself when a
# CMakeLists.txt changes.
stamp="$build/.packages-checked"
if [ ! -f "$stamp" ] || [ tools/setup/packages.txt -nt "$stamp" ] || [ tools/setup/setup.sh -nt "$stamp" ]; then
  bash tools/setup/setup.sh
  mkdir -p "$build"
  touch "$stamp"
fi
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFW_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target farrowind
# Headless EGL needs no display. A window's EGL must find the display itself.
windowed=0
for arg in "$@"; do
  if [ "$arg" = "--window" ]; then windowed=1; fi
done
if [ "$windowed" = 0 ] || [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  export EGL_PLATFORM="${EGL_PLATFORM:-surfaceless}"
fi
exec "$build/frameworks/runtime-src/farrowind" --game "$root/samples/sprites-demo" \
  --screenshot "$root/build/screenshots/last.png" "$@"
