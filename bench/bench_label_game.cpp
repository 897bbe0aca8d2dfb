// The label benchmark: runs a game headless with N TrueType labels (DejaVu
// Sans, 24 px, from the system's fonts) whose script gives every label a new
// string of 16 glyphs on every frame, for F frames back to back, and prints
// the cost per glyph and frame, the renderer's draw calls per frame, the
// phases and the heap allocations per frame (see BenchGameDriver.h).
//
//   bench_label_game N F [--game DIR] [--size WxH] [--warmup K] [--present MODE]
#include "BenchGameDriver.h"

int main(int argc, char** argv)
{
    fw::bench::GameBenchmark benchmark;
    benchmark.program = "bench_label_game";
    benchmark.defaultGameDir = FW_GAME_DIR;
    benchmark.counts = {{"labels", "FW_BENCH_LABELS", 1, 20000}};
    benchmark.unit = "glyph";
    // The game's strings are always 16 visible glyphs long.
    benchmark.unitsPerFrame = [](const std::vector<long long>& counts) {
        return 16.0 * static_cast<double>(counts[0]);
    };
    return fw::bench::runGameBenchmark(benchmark, argc, argv);
}
