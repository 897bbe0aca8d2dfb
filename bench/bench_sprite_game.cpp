// The sprite benchmark: runs a sprite game headless, with N sprites of one
// texture that its script moves every frame, for F frames back to back, and
// prints the frame rate, the cost per sprite and frame, the renderer's draw
// calls per frame, where the frame's time goes and the heap allocations per
// frame (see BenchGameDriver.h for the options and phases).
//
//   bench_sprite_game N F [--game DIR] [--size WxH] [--warmup K] [--present MODE]
//
//   --game DIR   the game folder (default bench/sprite-game, 16 x 16 px
//                sprites; bench/sprite-game-2px has 2 x 2 px ones, where the
//                frame's cost is the engine's rather than the rasteriser's)
#include "BenchGameDriver.h"

int main(int argc, char** argv)
{
    fw::bench::GameBenchmark benchmark;
    benchmark.program = "bench_sprite_game";
    benchmark.defaultGameDir = FW_GAME_DIR;
    // One batch holds at most 65,536 vertices (16-bit indices); 100,000
    // sprites is well past that and still a sane amount of memory.
    benchmark.counts = {{"sprites", "FW_BENCH_SPRITES", 1, 100000}};
    benchmark.unit = "sprite";
    benchmark.unitsPerFrame = [](const std::vector<long long>& counts) { return static_cast<double>(counts[0]); };
    return fw::bench::runGameBenchmark(benchmark, argc, argv);
}
