#!/usr/bin/env bash
# Runs a game against the publisher's SDK with the publisher on this machine:
# starts loopback-publisher on the game's writable folder, waits until it
# serves, then runs farrowind on the game trusting the publisher's test
# authority, with the studio's API at the same address. Extra arguments go
# to farrowind. The publisher stops with the game.
#   tools/publisher-demo.sh [--game DIR] [farrowind options...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${FW_BUILD_DIR:-$root/build/test}"
game="$root/samples/publisher-demo"
if [ "${1:-}" = "--game" ] && [ $# -ge 2 ]; then
  game="$2"
  shift 2
fi
cmake --build "$build" --target farrowind loopback-publisher
writable="$(mktemp -d "${TMPDIR:-/tmp}/publisher-demo.XXXXXX")"
"$build/tests/corvanel/loopback-publisher" --game "$game" --writable "$writable" >"$writable/publisher.log" 2>&1 &
publisher=$!
trap 'kill "$publisher" 2>/dev/null || true; wait "$publisher" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  if grep -q "serving on" "$writable/publisher.log" 2>/dev/null; then break; fi
  if ! kill -0 "$publisher" 2>/dev/null; then cat "$writable/publisher.log"
base="$(sed -n 's/^loopback-publisher: serving on //p' "$writable/publisher.log")" >&2; exit 1; fi
  sleep 0.1
done
cat "$writable/publisher.log"
base="$(sed -n 's/^loopback-publisher: serving on //p' "$writable/publisher.log")"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  export EGL_PLATFORM="${EGL_PLATFORM:-surfaceless}"
fi
"$build/frameworks/runtime-src/farrowind" --game "$game" --writable "$writable" \
  --publisher-authority "$writable/publisher-authority.pem" --studio-api "$base" "$@"
