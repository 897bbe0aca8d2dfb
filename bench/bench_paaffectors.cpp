// The particle effect's affectors over 5,000 particles a frame. The colour
// lookup runs for every particle in every frame: 10 keys, ages spread over
// the whole life. A frame of every visual and motion affector over the
// same particles allocates nothing (allocs_per_frame stays 0).
#include <benchmark/benchmark.h>

#include <vector>

#include "AllocationCounter.h"
#include "base/AutoreleasePool.h"
#include "extensions/Particle3D/PA/affectors/PAAffector.h"
#include "extensions/Particle3D/PA/affectors/PAAlignAffector.h"
#include "extensions/Particle3D/PA/affectors/PAColorAffector.h"
#include "extensions/Particle3D/PA/affectors/PAFlockCenteringAffector.h"
#include "extensions/Particle3D/PA/affectors/PAGeometryRotator.h"
#include "extensions/Particle3D/PA/affectors/PALineAffector.h"
#include "extensions/Particle3D/PA/affectors/PAParticleFollower.h"
#include "extensions/Particle3D/PA/affectors/PAPathFollower.h"
#include "extensions/Particle3D/PA/affectors/PARandomiser.h"
#include "extensions/Particle3D/PA/affectors/PAScaleAffector.h"
#include "extensions/Particle3D/PA/affectors/PAScaleVelocityAffector.h"
#include "extensions/Particle3D/PA/affectors/PATextureAnimator.h"
#include "extensions/Particle3D/PA/affectors/PATextureRotator.h"
#include "extensions/Particle3D/PA/system/PADynamicAttribute.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"

namespace {

// Each benchmark sets up its affectors once, then times passes of them over one static array of
// particle records. A pass goes through frame(), which brackets the per-particle calls with a
// begin and an end. The records are reset when a benchmark asks for them, not between iterations,
// so whatever an affector writes is still there in the next frame.
constexpr int kQuota = 5000;

// kQuota particles of a 2 s life, their ages spread evenly over it.
std::vector<fw::PAParticle3D>& particles()
{
    static std::vector<fw::PAParticle3D> records(kQuota);
    for (int i = 0; i < kQuota; ++i) {
        fw::PAParticle3D& particle = records[i];
        particle.totalTimeToLive = 2.0f;
        // Time left and life fraction must describe the same age: record 2500 has 1 s left of 2
        // and a fraction of 0.5. The last record reaches 0.9998, so none has fully expired.
        particle.timeToLive = 2.0f * (1.0f - static_cast<float>(i) / kQuota);
        particle.lifeFraction = static_cast<float>(i) / kQuota;
        // Integer division lays the records out in rows of 70: record 75 lands at (5, 1).
        particle.position = fw::Vec3(static_cast<float>(i % 70), static_cast<float>(i / 70), 0.0f);
        particle.direction = fw::Vec3(0.0f, 1.0f, 0.5f);
    }
    return records;
}

// The flag passed along is true for the first record only and must start afresh in each pass.
void frame(fw::PAAffector* affector, std::vector<fw::PAParticle3D>& records, float dt)
{
    affector->beginUpdate(dt);
    bool first = true;
    for (fw::PAParticle3D& particle : records) {
        affector->processParticle(&particle, first, dt);
        first = false;
    }
    affector->endUpdate(dt);
}

void BM_PAColorAffectorTenKeys(benchmark::State& state)
{
    // Nothing here retains the affector, so the pool is declared first and outlives the loop that
    // uses it.
    fw::AutoreleasePool autoreleased;
    fw::PAColorAffector* colour = fw::PAColorAffector::create();
    for (int k = 0; k < 10; ++k) {
        // Dividing by 9 puts the ten keys on both ends of the life as well as between them: k = 0
        // gives 0, k = 3 gives 0.333 and k = 9 gives 1.
        const float t = static_cast<float>(k) / 9.0f;
        colour->addColor(t, fw::Vec4(t, 1.0f - t, 0.5f, 1.0f));
    }
    colour->setColorOperation(fw::PAColorAffector::MULTIPLY);
    std::vector<fw::PAParticle3D>& records = particles();
    for (auto _ : state) {
        frame(colour, records, 1.0f / 60.0f);
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(state.iterations() * kQuota);
}
BENCHMARK(BM_PAColorAffectorTenKeys);

void BM_PAAffectorsFrame(benchmark::State& state)
{
    fw::AutoreleasePool autoreleased;
    fw::PAPathFollower* path = fw::PAPathFollower::create();
    for (int i = 0; i < 6; ++i) {
        path->addPoint(fw::Vec3(static_cast<float>(i), static_cast<float>(i * i), 0.0f));
    }
    fw::PAColorAffector* colour = fw::PAColorAffector::create();
    colour->addColor(0.0f, fw::Vec4(1, 0, 0, 1));
    colour->addColor(1.0f, fw::Vec4(0, 0, 1, 0));
    fw::PATextureAnimator* animator = fw::PATextureAnimator::create();
    animator->setTextureCoordsEnd(15);
    fw::PAScaleAffector* scale = fw::PAScaleAffector::create();
    // Passing a clone keeps the X scale and the XYZ scale from sharing one attribute object.
    scale->setDynScaleXYZ(scale->getDynScaleX()->clone());
    fw::PAAffector* affectors[] = {
        fw::PAAlignAffector::create(),
        fw::PAFlockCenteringAffector::create(),
        fw::PAParticleFollower::create(),
        path,
        fw::PALineAffector::create(),
        fw::PARandomiser::create(),
        colour,
        scale,
        fw::PAScaleVelocityAffector::create(),
        animator,
        fw::PATextureRotator::create(),
        fw::PAGeometryRotator::create(),
    };
    std::vector<fw::PAParticle3D>& records = particles();
    long allocations = 0;
    for (auto _ : state) {
        const long before = fw::bench::allocationCount();
        // Each affector finishes its pass over all the records before the next begins, so later
        // ones see what earlier ones wrote.
        for (fw::PAAffector* affector : affectors) {
            frame(affector, records, 1.0f / 60.0f);
        }
        allocations += fw::bench::allocationCount() - before;
        benchmark::DoNotOptimize(records.data());
    }
    // An average over all iterations, so a one-off still shows: 3 allocations in the first of
    // 1,000 frames would give 0.003.
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    // A particle counts once per frame although twelve affectors visit it, so the item rate covers
    // the whole chain.
    state.SetItemsProcessed(state.iterations() * kQuota);
}
BENCHMARK(BM_PAAffectorsFrame);

} // namespace

BENCHMARK_MAIN();
