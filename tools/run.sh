#!/usr/bin/env bash
# Sets up a fresh machine, builds the client and runs it on the sample game.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash tools/setup/setup.sh
build="${FW_BUILD_DIR:-build/release}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFW_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target farrowind
export EGL_PLATFORM="${EGL_PLATFORM:-surfaceless}"
exec "$build/frameworks/runtime-src/farrowind" "$@"
