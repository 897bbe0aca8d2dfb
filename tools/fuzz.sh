#!/usr/bin/env bash
# Fuzzes the readers for real: builds the fw_fuzz targets with clang's
# libFuzzer (every library instrumented, under AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a while. An input that makes
# a target fail is copied into the target's seed folder,
# tests/<module>/fuzz-seeds/<target>/, which the replay test of the ordinary
# suite feeds to the target, so CI replays it from then on.
#
#   tools/fuzz.sh [-t seconds] [-j jobs] [-l] [target ...]
#
# -t: how long each target runs (default 60); -j: build jobs (default 3);
# -l: list the targets and stop. Without targets every one runs. The build
# tree is build/fuzz (FW_FUZZ_BUILD_DIR overrides it); corpora grow in
# <build>/fuzz-corpus/<target>. Exits non-zero when any target failed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

seconds=60
jobs=3
list=0
while getopts "t:j:lh" option; do
  case "$option" in
  t) seconds="$OPTARG" ;;
  j) jobs="$OPTARG" ;;
  l) list=1 ;;
  *)
    sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
  esac
done
shift $((OPTIND - 1))
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "fuzz.sh: -t takes a whole number of seconds" >&2
  exit 2
fi

# Every target with the folder of the CMakeLists.txt that declares it.
declare -A folderOf=()
while IFS=: read -r file _ text; do
  name="$(sed -E 's/^[[:space:]]*fw_fuzz\(([A-Za-z0-9_]+).*/\1/' <<<"$text")"
  folderOf["$name"]="$(dirname "$file")"
done < <(grep -rn --include=CMakeLists.txt -E '^[[:space:]]*fw_fuzz\([A-Za-z0-9_]+' tests)

mapfile -t known < <(printf '%s\n' "${!folderOf[@]}" | sort)
if [ "$list" = 1 ]; then
  printf '%s\n' "${known[@]}"
  exit 0
fi
targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
  targets=("${known[@]}")
fi
for target in "${targets[@]}"; do
  if [ -z "${folderOf[$target]+set}" ]; then
    echo "fuzz.sh: no fuzz target \"$target\" (tools/fuzz.sh -l lists them)" >&2
    exit 2
  fi
done

build="${FW_FUZZ_BUILD_DIR:-build/fuzz}"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFW_SANITIZE=ON -DFW_FUZZ=ON \
  -DFW_BUILD_TESTS=ON >/dev/null
buildTargets=()
for target in "${targets[@]}"; do
  buildTargets+=("fuzz_$target" "fuzzreplay_$target")
done
ninja -C "$build" -j "$jobs" "${buildTargets[@]}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# The leak suppressions of the test programs and the replays: fontconfig's
# caches, kept for the whole run, look lost to the leak checker at exit.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/support/lsan.supp:print_suppressions=0}"
export EGL_PLATFORM="${EGL_PLATFORM:-surfaceless}"
export LP_NUM_THREADS="${LP_NUM_THREADS:-0}"

failed=()
for target in "${targets[@]}"; do
  folder="${folderOf[$target]}"
  seeds="$folder/fuzz-seeds/$target"
  corpus="$build/fuzz-corpus/$target"
  artifacts="$build/fuzz-artifacts/$target"
  program="$build/$folder/fuzz_$target"
  replay="$build/$folder/fuzzreplay_$target"
  rm -rf "$artifacts"
  mkdir -p "$corpus" "$artifacts"
  # The inputs the target makes with our own writers start the corpus.
  "$replay" --write-seeds "$corpus" >/dev/null
  inputs=("$corpus")
  if [ -d "$seeds" ]; then
    inputs+=("$seeds")
  fi
  echo "== $target: ${seconds} s"
  status=0
  "$program" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "${inputs[@]}" >"$artifacts.log" 2>&1 || status=$?
  grep -E '^(stat::number_of_executed_units|stat::new_units_added)' "$artifacts.log" | sed 's/^/   /' || true
  found=("$artifacts"/*)
  if [ "$status" -ne 0 ] || [ -e "${found[0]}" ]; then
    failed+=("$target")
    mkdir -p "$seeds"
    for input in "${found[@]}"; do
      [ -e "$input" ] || continue
      cp "$input" "$seeds/"
      echo "   kept $seeds/$(basename "$input")"
    done
    echo "   FAILED (exit $status); the run's output is in $artifacts.log"
  else
    echo "   clean"
  fi
done

if [ "${#failed[@]}" -ne 0 ]; then
  echo "fuzz.sh: failures in: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz.sh: ${#targets[@]} target(s) ran ${seconds} s each, clean"
