#!/usr/bin/env bash
# Runs a game against the publisher's SDK with the publisher on this machine:
# starts loopback-publisher on a writable folder of its own, waits until it
# serves, then runs farrowind on the game trusting the publisher's test
# authority, with the studio's API at the same address, and writes the last
# frame to build/screenshots/last.png (headless unless --window is passed and
# a display exists). Extra arguments go to farrowind, after the script's own,
# so yours win. The publisher stops with the game, and the writable folder
# (the SDK's sign-ins, the publisher's log) is removed unless --keep is given.
#   tools/publisher-demo.sh [--game DIR] [--keep] [farrowind options...]
# The two programs come from FW_BUILD_DIR when it names a build tree
# configured with the tests (loopback-publisher is built with them), else
# from build/publisher-demo, a Release tree (sources compiled in batches)
# this script configures and in which it builds only those two.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# Paths given (the game, FW_BUILD_DIR, farrowind's files) are the caller's:
# the script stays in the folder it was started in.
game="$root/samples/publisher-demo"
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --game)
      if [ $# -lt 2 ]; then
        echo "publisher-demo: --game takes the game's folder" >&2
        exit 2
      fi
      game="$2"
      shift 2
      ;;
    --keep)
      keep=1
      shift
      ;;
    *) break ;;
  esac
done

if [ -n "${FW_BUILD_DIR:-}" ]; then
  build="$FW_BUILD_DIR"
  if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
    echo "publisher-demo: FW_BUILD_DIR=$build is not a configured build tree" >&2
    exit 2
  fi
else
  build="$root/build/publisher-demo"
  # As tools/run.sh: the package check when the package list changed or the
  # tree is new; the configure once.
  stamp="$build/.packages-checked"
  setup="$root/tools/setup"
  if [ ! -f "$stamp" ] || [ "$setup/packages.txt" -nt "$stamp" ] || [ "$setup/setup.sh" -nt "$stamp" ]; then
    bash "$setup/setup.sh"
    mkdir -p "$build"
    touch "$stamp"
  fi
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFW_BUILD_TESTS=ON -DFW_UNITY_BUILD=ON >/dev/null
  fi
fi
cmake --build "$build" --target farrowind loopback-publisher

writable="$(mktemp -d "${TMPDIR:-/tmp}/publisher-demo.XXXXXX")"
publisher=""
finish() {
  if [ -n "$publisher" ]; then
    kill "$publisher" 2>/dev/null || true
    wait "$publisher" 2>/dev/null || true
  fi
  if [ "$keep" = 1 ]; then
    echo "publisher-demo: the writable folder is kept: $writable" >&2
  else
    rm -rf "$writable"
  fi
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

"$build/tests/corvanel/loopback-publisher" --game "$game" --writable "$writable" >"$writable/publisher.log" 2>&1 &
publisher=$!
base=""
for _ in $(seq 1 300); do
  base="$(sed -n 's/^loopback-publisher: serving on //p' "$writable/publisher.log")"
  if [ -n "$base" ]; then break; fi
  if ! kill -0 "$publisher" 2>/dev/null; then
    cat "$writable/publisher.log" >&2
    echo "publisher-demo: loopback-publisher ended before it served" >&2
    exit 1
  fi
  sleep 0.1
done
if [ -z "$base" ]; then
  cat "$writable/publisher.log" >&2
  echo "publisher-demo: loopback-publisher did not serve within 30 s" >&2
  exit 1
fi
cat "$writable/publisher.log"

# Headless EGL needs no display. A window's EGL must find the display itself.
windowed=0
for arg in "$@"; do
  if [ "$arg" = "--window" ]; then windowed=1; fi
done
if [ "$windowed" = 0 ] || [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  export EGL_PLATFORM="${EGL_PLATFORM:-surfaceless}"
fi
"$build/frameworks/runtime-src/farrowind" --game "$game" --writable "$writable" \
  --publisher-authority "$writable/publisher-authority.pem" --studio-api "$base" \
  --screenshot "$root/build/screenshots/last.png" "$@"
