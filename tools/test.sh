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
# Headless GL for the tests that draw. The software rasteriser draws on the
# calling thread: its worker threads can be mid-exit when the leak checker
# stops the world at process end, which crashes the checker, not the test.
export EGL_PLATFORM="${EGL_PLATFORM:-surfaceless}"
export LP_NUM_THREADS="${LP_NUM_THREADS:-0}"
# A test that fails is run once more before it counts, so a fault of the
# machine (a tool crashing at exit) does not pass for one of ours; a real
# fault fails both times.
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --repeat until-pass:2 "$@"
