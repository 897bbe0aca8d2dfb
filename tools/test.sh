#!/usr/bin/env bash
# Sets up a fresh machine, builds the test tree with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every module's tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash tools/setup/setup.sh
build="${FW_TEST_BUILD_DIR:-build/test}"
# FW_WERROR=ON (as CI sets it) turns compiler warnings into errors.
# The test tree compiles its sources in batches (FW_UNITY_BUILD: a fraction
# of the CPU with an empty compiler cache) and links the engine modules as
# shared libraries (FW_SHARED_MODULES: one copy of each module instead of one
# per test program, a third of the disk). Set either to OFF to compare.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFW_SANITIZE=ON -DFW_BUILD_TESTS=ON \
  -DFW_WERROR="${FW_WERROR:-OFF}" -DFW_UNITY_BUILD="${FW_UNITY_BUILD:-ON}" \
  -DFW_SHARED_MODULES="${FW_SHARED_MODULES:-ON}" >/dev/null
start=$SECONDS
cmake --build "$build"
echo "test: the build took $((SECONDS - start)) s"
# Headless GL for the tests that draw. The software rasteriser draws on the
# calling thread (LP_NUM_THREADS=0): its worker threads have been seen still
# exiting when the leak checker stops the world at process end, which crashes
# the checker rather than the test. The crash is rare, and with every test
# run once it would fail the suite for nothing of ours; drawing on the
# calling thread gives the same pictures without the race.
export EGL_PLATFORM="${EGL_PLATFORM:-surfaceless}"
export LP_NUM_THREADS="${LP_NUM_THREADS:-0}"
# Every test runs once: a test that fails once is a fault to find.
start=$SECONDS
status=0
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@" || status=$?
echo "test: the tests took $((SECONDS - start)) s"
exit "$status"
