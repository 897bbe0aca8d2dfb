#!/bin/sh
# Counts a game benchmark's instructions per frame under callgrind: runs the
# benchmark at two frame counts, each thread counted on its own, and divides
# the difference by the difference of the frame counts, which cancels the
# start-up and the end. Prints per frame the main thread's instructions and
# those of all other threads (with Mesa's llvmpipe, its rasteriser threads).
#
#   bench/callgrind-frames.sh F1 F2 PROGRAM ARG...
#
# The word FRAMES among the ARGs stands for the frame count, e.g.
#
#   bench/callgrind-frames.sh 20 40 build/bench/bench/bench_label_game 500 FRAMES --warmup 10
#
# LP_NUM_THREADS is 2 unless set. The callgrind files are kept in the
# directory printed at the end (set CALLGRIND_DIR to choose it), one per run
# and thread (run-F.out-01 is the main thread), for callgrind_annotate.
set -eu

if [ $# -lt 4 ]; then
    echo "usage: $0 F1 F2 PROGRAM ARG... (FRAMES among the ARGs is the frame count)" >&2
    exit 2
fi
first=$1
second=$2
shift 2
case "$first$second" in
*[!0-9]*)
    echo "$0: the frame counts are whole numbers" >&2
    exit 2
    ;;
esac
if [ "$second" -le "$first" ]; then
    echo "$0: the second frame count must be the larger" >&2
    exit 2
fi
case " $* " in
*" FRAMES "*) ;;
*)
    echo "$0: no FRAMES among the benchmark's arguments" >&2
    exit 2
    ;;
esac

dir=${CALLGRIND_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/callgrind-frames.XXXXXX")}
mkdir -p "$dir"
export LP_NUM_THREADS="${LP_NUM_THREADS:-2}"

# Runs the benchmark for $1 frames; its own output goes to run-$1.log.
run() {
    frames=$1
    shift
    program=$1
    shift
    for arg in "$@"; do
        shift
        if [ "$arg" = FRAMES ]; then
            set -- "$@" "$frames"
        else
            set -- "$@" "$arg"
        fi
    done
    rm -f "$dir/run-$frames.out"*
    valgrind --tool=callgrind --separate-threads=yes --callgrind-out-file="$dir/run-$frames.out" \
        "$program" "$@" >"$dir/run-$frames.log" 2>&1 || {
        echo "$0: the run of $frames frames failed; see $dir/run-$frames.log" >&2
        exit 1
    }
}

# Prints the run's instructions: the main thread's, then the other threads'.
totals() {
    main=0
    others=0
    for file in "$dir/run-$1.out"-*; do
        count=$(awk '$1 == "totals:" || $1 == "summary:" { print $2; exit }' "$file")
        case "$file" in
        *-01) main=$((main + count)) ;;
        *) others=$((others + count)) ;;
        esac
    done
    echo "$main $others"
}

run "$first" "$@"
run "$second" "$@"
# Four numbers: each run's main thread and other threads.
# shellcheck disable=SC2046
set -- $(totals "$first") $(totals "$second")
frames=$((second - first))
echo "instructions, $first frames: main thread $1, other threads $2"
echo "instructions, $second frames: main thread $3, other threads $4"
awk -v m1="$1" -v o1="$2" -v m2="$3" -v o2="$4" -v n="$frames" 'BEGIN {
    printf "per frame: main thread %.1f M, other threads (rasteriser) %.1f M\n", (m2 - m1) / n / 1e6, (o2 - o1) / n / 1e6
}'
echo "callgrind files: $dir"
