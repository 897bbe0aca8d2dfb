#!/usr/bin/env bash
# What the publisher's sign-in screen costs a frame while it is up and
# unchanged: runs samples/publisher-demo headless against the publisher on
# loopback for F frames, once as it is (the sign-in screen over the game from
# its first frames) and once with the script's sign-in call left out (the
# game alone), N times each in turn, and prints the median CPU seconds
# (user and system) of each and the difference a frame.
#   bench/publisher-screen-cost.sh [--runs N] [--frames F] FARROWIND...
# Give several farrowind programs (a release build each, for example before
# and after a change) to compare them in the same runs. The publisher is
# build/test's loopback-publisher unless LOOPBACK_PUBLISHER names another.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs=5
frames=900
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --frames) frames="$2"; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -eq 0 ]; then
  echo "usage: $0 [--runs N] [--frames F] FARROWIND..." >&2
  exit 2
fi
publisher_bin="${LOOPBACK_PUBLISHER:-$root/build/test/tests/corvanel/loopback-publisher}"
work="$(mktemp -d "${TMPDIR:-/tmp}/publisher-screen-cost.XXXXXX")"
trap 'rm -rf "$work"' EXIT
# The game without its sign-in call (links resolved: the copy stands alone).
cp -rL "$root/samples/publisher-demo" "$work/game-alone"
sed -i 's/^platform:login()/-- platform:login()/' "$work/game-alone/src/main.lua"
export EGL_PLATFORM="${EGL_PLATFORM:-surfaceless}"
export LP_NUM_THREADS="${LP_NUM_THREADS:-0}"

# CPU seconds of one run of the program on the game.
run_once() {
  local bin="$1" game="$2" writable publisher base
  writable="$(mktemp -d "$work/run.XXXXXX")"
  "$publisher_bin" --game "$game" --writable "$writable" >"$writable/publisher.log" 2>&1 &
  publisher=$!
  for _ in $(seq 1 100); do
    grep -q "serving on" "$writable/publisher.log" 2>/dev/null && break
    sleep 0.1
  done
  base="$(sed -n 's/^loopback-publisher: serving on //p' "$writable/publisher.log")"
  /usr/bin/time -f "%U %S" -o "$writable/time" "$bin" --game "$game" --writable "$writable" \
    --publisher-authority "$writable/publisher-authority.pem" --studio-api "$base" --frames "$frames" \
    >/dev/null 2>&1 || true
  kill "$publisher" 2>/dev/null || true
  wait "$publisher" 2>/dev/null || true
  awk '{printf "%.2f\n", $1 + $2}' "$writable/time"
  rm -rf "$writable"
}

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

declare -A samples
for ((i = 0; i < runs; i++)); do
  for bin in "$@"; do
    samples["$bin|alone"]+="$(run_once "$bin" "$work/game-alone") "
    samples["$bin|screen"]+="$(run_once "$bin" "$root/samples/publisher-demo") "
  done
done
for bin in "$@"; do
  alone="$(tr ' ' '\n' <<<"${samples["$bin|alone"]}" | sed '/^$/d' | median)"
  screen="$(tr ' ' '\n' <<<"${samples["$bin|screen"]}" | sed '/^$/d' | median)"
  awk -v b="$bin" -v a="$alone" -v s="$screen" -v f="$frames" 'BEGIN {
    printf "%s: game alone %.2f s, with the sign-in screen %.2f s (median of CPU seconds); the screen costs %.2f ms a frame\n",
      b, a, s, (s - a) * 1000 / f }'
done
