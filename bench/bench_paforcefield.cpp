// The force field affector over 5,000 particles a frame, inside its box, at
// 2 and 8 noise octaves: six fractal noise values per particle. Reported as
// time per particle (ns_per_particle) and allocations per frame, which stay
// at 0.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "AllocationCounter.h"
#include "base/AutoreleasePool.h"
#include "extensions/Particle3D/PA/affectors/PAForceFieldAffector.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"

namespace {

constexpr int kQuota = 5000;

void BM_PAForceFieldFrame(benchmark::State& state)
{
    fw::AutoreleasePool autoreleased;
    fw::PAForceFieldAffector* field = fw::PAForceFieldAffector::create();
    field->setOctaves(static_cast<uint16_t>(state.range(0)));
    field->setDelta(0.01f);
    field->setMovementFrequency(2.0f);
    field->prepareAffector();
    // Spread over the field's box of 500 around the origin.
    std::vector<fw::PAParticle3D> records(kQuota);
    for (int i = 0; i < kQuota; ++i) {
        records[i].position =
            fw::Vec3(static_cast<float>(i % 20) * 20.0f - 200.0f, static_cast<float>((i / 20) % 20) * 20.0f - 200.0f,
                     static_cast<float>(i / 400) * 30.0f - 180.0f);
    }
    long allocations = 0;
    double nanoseconds = 0.0;
    for (auto _ : state) {
        const long before = fw::bench::allocationCount();
        const auto start = std::chrono::steady_clock::now();
        field->beginUpdate(1.0f / 60.0f);
        bool first = true;
        for (fw::PAParticle3D& particle : records) {
            field->processParticle(&particle, first, 1.0f / 60.0f);
            first = false;
        }
        field->endUpdate(1.0f / 60.0f);
        nanoseconds += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        allocations += fw::bench::allocationCount() - before;
        benchmark::DoNotOptimize(records.data());
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.counters["ns_per_particle"] =
        benchmark::Counter(nanoseconds / (static_cast<double>(state.iterations()) * kQuota));
    state.SetItemsProcessed(state.iterations() * kQuota);
}
BENCHMARK(BM_PAForceFieldFrame)->Arg(2)->Arg(8);

} // namespace

BENCHMARK_MAIN();
