#!/usr/bin/env bash
# Sets up a fresh machine, builds the test tree with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every module's tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash tools/setup/setup.sh
build="${FW_TEST_BUILD_DIR:-build/test}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFW_SANITIZE=ON -DFW_BUILD_TESTS=ON >/dev/null
cmake --build "$build"
# Headless GL for the tests that draw.
export EGL_PLATFORM="${EGL_PLATFORM:-surfaceless}"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
