// The particle benchmark: runs a game headless with S particle systems of P
// particles each (2 x 2 px texture, continuous emission, gravity, tangential
// acceleration, colour and size over life), stepped by a fixed 1/60 s, for F
// frames back to back, and prints the cost per particle and frame, the
// renderer's draw calls per frame, the phases and the heap allocations per
// frame (see BenchGameDriver.h). The systems emit P particles per lifetime,
// so after a lifetime of warm-up frames (--warmup 120) each holds about P.
//
//   bench_particle_game S P F [--game DIR] [--size WxH] [--warmup K] [--present MODE]
#include "BenchGameDriver.h"

int main(int argc, char** argv)
{
    fw::bench::GameBenchmark benchmark;
    benchmark.program = "bench_particle_game";
    benchmark.defaultGameDir = FW_GAME_DIR;
    benchmark.counts = {{"systems", "FW_BENCH_SYSTEMS", 1, 1000}, {"particles", "FW_BENCH_PARTICLES", 1, 10000}};
    benchmark.unit = "particle";
    benchmark.unitsPerFrame = [](const std::vector<long long>& counts) {
        return static_cast<double>(counts[0]) * static_cast<double>(counts[1]);
    };
    benchmark.fixedStep = 1.0f / 60.0f;
    return fw::bench::runGameBenchmark(benchmark, argc, argv);
}
