// The 3D particle pool: activation and release splice list nodes, so a
// steady cycle of them allocates nothing (allocs_per_1000_cycles stays 0).
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "extensions/Particle3D/ParticlePool.h"

namespace {

constexpr int kRecords = 500;
constexpr int kCycles = 1000;

void BM_Particle3DPoolActivateRelease(benchmark::State& state)
{
    fw::ParticlePool pool;
    for (int i = 0; i < kRecords; ++i) {
        pool.addParticle(new fw::Particle3D());
    }
    long allocations = 0;
    for (auto _ : state) {
        const long before = fw::bench::allocationCount();
        for (int cycle = 0; cycle < kCycles; ++cycle) {
            benchmark::DoNotOptimize(pool.activateParticle());
            // Every other frame releases one live record mid-walk, the rest
            // through releaseAllParticles.
            if (cycle % 2 == 0) {
                pool.first();
                pool.releaseCurrentParticle();
            } else {
                pool.releaseAllParticles();
            }
        }
        allocations += fw::bench::allocationCount() - before;
    }
    state.counters["allocs_per_1000_cycles"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    pool.deleteAllParticles();
}
BENCHMARK(BM_Particle3DPoolActivateRelease);

} // namespace

BENCHMARK_MAIN();
