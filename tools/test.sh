#!/usr/bin/env bash
# Sets up a fresh machine, builds the test tree with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every module's tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash tools/setup/setup.sh
build="${FW_TEST_BUILD_DIR:-build/test}"
# FW_WERROR=ON (as CI sets it) turns compiler warnings into errors.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFW_SANITIZE=ON -DFW_BUILD_TESTS=ON \
  -DFW_WERROR="${FW_WERROR:-OFF}" >/dev/null
cmake --build "$build"
# Headless GL for the tests that draw. The software rasteriser draws on the
# calling thread (LP_NUM_THREADS=0): with worker threads, one can still be
# exiting when the leak checker stops the world at process end, and the
# checker itself crashes. Drawing on the calling thread keeps every test's
# exit quiet; the pictures are the same.
export EGL_PLATFORM="${EGL_PLATFORM:-surfaceless}"
export LP_NUM_THREADS="${LP_NUM_THREADS:-0}"
# Every test runs once: a test that fails once is a fault to find.
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
