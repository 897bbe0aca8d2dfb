// The 3D particle pool: activation and release splice list nodes, so a
// steady cycle of them allocates nothing (allocs_per_1000_cycles stays 0).
// The particle effect makes every record at its first preparation: after
// that, the frames of its runs, with emission and expiry, allocate nothing
// (allocs_in_frames stays 0). A full quad effect of 5,000 particles: time
// per frame step and per render fill, with no allocation in either. Loading
// an effect: create from a cached script against a first compile.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "BenchStage.h"
#include "base/AutoreleasePool.h"
#include "extensions/Particle3D/PA/affectors/PAAffector.h"
#include "extensions/Particle3D/PA/emitters/FWPABoxEmitter.h"
#include "extensions/Particle3D/PA/emitters/PACircleEmitter.h"
#include "extensions/Particle3D/PA/emitters/PAEmitter.h"
#include "extensions/Particle3D/PA/emitters/PALineEmitter.h"
#include "extensions/Particle3D/PA/emitters/PAPointEmitter.h"
#include "extensions/Particle3D/PA/emitters/PAPositionEmitter.h"
#include "extensions/Particle3D/PA/emitters/PASphereSurfaceEmitter.h"
#include "extensions/Particle3D/PA/renderers/PAParticle3DQuadRender.h"
#include "extensions/Particle3D/PA/system/PADynamicAttribute.h"
#include "extensions/Particle3D/PA/system/PADynamicAttributeCurved.h"
#include "extensions/Particle3D/PA/system/PADynamicAttributeFixed.h"
#include "extensions/Particle3D/PA/system/PADynamicAttributeOscillate.h"
#include "extensions/Particle3D/PA/system/PADynamicAttributeRandom.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"
#include "extensions/Particle3D/ParticlePool.h"
#include "renderer/Renderer.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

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

// Emits a fixed count every frame; particles live 0.5 s.
class SteadyEmitter : public fw::PAEmitter {
public:
    static SteadyEmitter* create()
    {
        auto* emitter = new SteadyEmitter();
        emitter->autorelease();
        return emitter;
    }
    fw::PAEmitter* clone() override
    {
        SteadyEmitter* copy = create();
        copyInto(copy);
        return copy;
    }
    unsigned int requestedParticleCount(float) override { return 20; }
    void initEmittedParticle(fw::PAParticle3D* particle) override
    {
        PAEmitter::initEmittedParticle(particle);
        particle->position = _position;
        particle->direction = fw::Vec3(0.0f, 1.0f, 0.0f);
        particle->timeToLive = particle->totalTimeToLive = 0.5f;
    }
};

// One run: start, 60 frames of 1/60 s with emission and expiry, stop, and
// the frames until the last particle has died and the system stopped fully.
// Returns the allocations of the frames alone.
long run(fw::PAParticleSystem3D* system)
{
    system->startParticleSystem();
    long before = fw::bench::allocationCount();
    for (int frame = 0; frame < 60; ++frame) {
        system->update(1.0f / 60.0f);
    }
    long inFrames = fw::bench::allocationCount() - before;
    system->stopParticleSystem();
    before = fw::bench::allocationCount();
    while (system->getAliveParticleCount() > 0) {
        system->update(1.0f / 60.0f);
    }
    inFrames += fw::bench::allocationCount() - before;
    system->update(1.0f / 60.0f); // the full stop
    return inFrames;
}

// Runs emit() once an iteration and reports the allocations it made, per
// iteration, as `counter`; the particle it fills is kept alive.
template <typename Emit>
void countEmissionAllocations(benchmark::State& state, const char* counter, fw::PAParticle3D& particle, Emit emit)
{
    long allocations = 0;
    for (auto _ : state) {
        const long before = fw::bench::allocationCount();
        emit();
        allocations += fw::bench::allocationCount() - before;
        benchmark::DoNotOptimize(particle.position);
    }
    state.counters[counter] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

// An emitter fills in particles in place: 10,000 initialisations with
// every kind of attribute, ranges and sizes in use allocate nothing
// (allocs_per_10000_particles stays 0).
void BM_PAEmitterInitParticles(benchmark::State& state)
{
    fw::AutoreleasePool autoreleased;
    fw::PAParticleSystem3D* system = fw::PAParticleSystem3D::create();
    system->retain();
    fw::PAPointEmitter* emitter = fw::PAPointEmitter::create();
    system->addEmitter(emitter);
    auto* rate = new fw::PADynamicAttributeRandom();
    rate->setMin(5.0f);
    rate->setMax(50.0f);
    emitter->setDynVelocity(rate);
    auto* angle = new fw::PADynamicAttributeOscillate();
    angle->setBase(20.0f);
    emitter->setDynAngle(angle);
    auto* size = new fw::PADynamicAttributeCurved(fw::PADynamicAttributeCurved::Spline);
    size->addControlPoint(0.0f, 1.0f);
    size->addControlPoint(1.0f, 4.0f);
    size->addControlPoint(3.0f, 2.0f);
    size->processControlPoints();
    emitter->setDynAllDimensions(size);
    auto* life = new fw::PADynamicAttributeCurved(fw::PADynamicAttributeCurved::Linear);
    life->addControlPoint(0.0f, 1.0f);
    life->addControlPoint(2.0f, 3.0f);
    life->processControlPoints();
    emitter->setDynTotalTimeToLive(life);
    emitter->setColourRangeStart(fw::Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    emitter->setTextureCoordsRangeEnd(3);
    emitter->setOrientationRangeEnd(fw::Quaternion(0.0f, 1.0f, 0.0f, 0.0f));
    emitter->setParticleDirection(fw::Vec3(1.0f, 1.0f, 0.0f));
    fw::PAParticle3D particle;
    countEmissionAllocations(state, "allocs_per_10000_particles", particle, [&] {
        for (int i = 0; i < 10000; ++i) {
            emitter->initEmittedParticle(&particle);
        }
    });
    system->release();
}
BENCHMARK(BM_PAEmitterInitParticles);

// Every shape places its particles without allocating: 1,000 emissions of
// each of the six shapes, with auto direction and stepping where they have
// them (allocs_per_6000_particles stays 0).
void BM_PAShapeEmitterInitParticles(benchmark::State& state)
{
    fw::AutoreleasePool autoreleased;
    fw::PAParticleSystem3D* system = fw::PAParticleSystem3D::create();
    system->retain();
    auto* circle = fw::PACircleEmitter::create();
    circle->setRandom(false);
    circle->setNormal(fw::Vec3(0.0f, 0.0f, 1.0f));
    auto* line = fw::PALineEmitter::create();
    line->setEnd(fw::Vec3(100.0f, 0.0f, 0.0f));
    line->setMaxDeviation(2.0f);
    auto* positions = fw::PAPositionEmitter::create();
    positions->addPosition(fw::Vec3(1.0f, 0.0f, 0.0f));
    positions->addPosition(fw::Vec3(0.0f, 1.0f, 0.0f));
    fw::PAEmitter* emitters[] = {fw::FWPABoxEmitter::create(), circle,    line,
                                 fw::PAPointEmitter::create(), positions, fw::PASphereSurfaceEmitter::create()};
    for (fw::PAEmitter* emitter : emitters) {
        system->addEmitter(emitter);
        emitter->setAutoDirection(true);
    }
    fw::PAParticle3D particle;
    countEmissionAllocations(state, "allocs_per_6000_particles", particle, [&] {
        for (fw::PAEmitter* emitter : emitters) {
            emitter->handleSystemStart();
            for (int i = 0; i < 1000; ++i) {
                emitter->initEmittedParticle(&particle);
            }
        }
    });
    system->release();
}
BENCHMARK(BM_PAShapeEmitterInitParticles);

// allocs_in_frames counts the steps of a run; allocs_per_run adds its start
// and stop, where the scheduler makes and frees its entry for the update.
void BM_PAParticleSystemRuns(benchmark::State& state)
{
    fw::AutoreleasePool autoreleased;
    fw::PAParticleSystem3D* system = fw::PAParticleSystem3D::create();
    system->retain();
    system->addEmitter(SteadyEmitter::create());
    run(system); // the first run prepares and makes every record
    long allocations = 0;
    long inFrames = 0;
    for (auto _ : state) {
        const long before = fw::bench::allocationCount();
        inFrames += run(system);
        allocations += fw::bench::allocationCount() - before;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["allocs_per_run"] = benchmark::Counter(static_cast<double>(allocations) / runs);
    state.counters["allocs_in_frames"] = benchmark::Counter(static_cast<double>(inFrames) / runs);
    system->release();
}
BENCHMARK(BM_PAParticleSystemRuns);

// Light per-particle rules, so that the step's own cost shows.
class NudgeAffector : public fw::PAAffector {
public:
    static NudgeAffector* create(const fw::Vec3& push)
    {
        auto* affector = new NudgeAffector();
        affector->_push = push;
        affector->autorelease();
        return affector;
    }
    void affectParticle(fw::PAParticle3D* particle, float deltaTime) override
    {
        particle->direction += _push * deltaTime;
        particle->textureRotation += deltaTime;
    }

private:
    fw::Vec3 _push;
};

fw::PADynamicAttributeFixed* fixed(float value)
{
    auto* attribute = new fw::PADynamicAttributeFixed();
    attribute->setValue(value);
    return attribute;
}

// A quota of 5,000 kept full: a point emitter at 6,000 particles a second
// for 1 s lives, three affectors and a camera-facing quad render.
struct QuadEffect {
    QuadEffect()
    {
        system = fw::PAParticleSystem3D::create();
        system->retain();
        system->setParticleQuota(5000);
        fw::PAPointEmitter* emitter = fw::PAPointEmitter::create();
        emitter->setDynEmissionRate(fixed(6000.0f));
        emitter->setDynTotalTimeToLive(fixed(1.0f));
        emitter->setDynVelocity(fixed(10.0f));
        system->addEmitter(emitter);
        system->addAffector(NudgeAffector::create(fw::Vec3(0.0f, -9.8f, 0.0f)));
        system->addAffector(NudgeAffector::create(fw::Vec3(1.0f, 0.0f, 0.0f)));
        system->addAffector(NudgeAffector::create(fw::Vec3(0.0f, 0.0f, 0.5f)));
        render = fw::PAParticle3DQuadRender::create();
        system->setRender(render);
        system->startParticleSystem();
        for (int frame = 0; frame < 120; ++frame) {
            system->forceUpdate(1.0f / 60.0f);
        }
    }
    ~QuadEffect() { system->release(); }

    fw::PAParticleSystem3D* system = nullptr;
    fw::PAParticle3DQuadRender* render = nullptr;
};

// One frame step of the full effect; allocs_per_frame stays 0.
void BM_PAQuadEffectStep(benchmark::State& state)
{
    fw::bench::BenchStage stage(state, fw::bench::BenchStage::Target::None);
    if (!stage.ready()) {
        return;
    }
    QuadEffect effect;
    long allocations = 0;
    for (auto _ : state) {
        const long before = fw::bench::allocationCount();
        effect.system->forceUpdate(1.0f / 60.0f);
        allocations += fw::bench::allocationCount() - before;
    }
    state.counters["live"] = benchmark::Counter(effect.system->getAliveParticleCount());
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PAQuadEffectStep)->Unit(benchmark::kMicrosecond);

// Filling and queueing the quad mesh of 5,000 particles (vertex and index
// upload included); allocs_per_fill stays 0 after the first draw.
void BM_PAQuadRenderFill(benchmark::State& state)
{
    fw::bench::BenchStage stage(state, fw::bench::BenchStage::Target::None);
    if (!stage.ready()) {
        return;
    }
    QuadEffect effect;
    fw::Renderer* renderer = fw::Director::getInstance()->getRenderer();
    effect.render->render(renderer, fw::Mat4::IDENTITY, effect.system);
    renderer->clean();
    long allocations = 0;
    for (auto _ : state) {
        const long before = fw::bench::allocationCount();
        effect.render->render(renderer, fw::Mat4::IDENTITY, effect.system);
        renderer->clean();
        allocations += fw::bench::allocationCount() - before;
    }
    state.counters["live"] = benchmark::Counter(effect.system->getAliveParticleCount());
    state.counters["allocs_per_fill"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PAQuadRenderFill)->Unit(benchmark::kMicrosecond);

// An effect script of two techniques with emitters and quotas, in a folder
// of its own beside an empty materials folder.
const char* const kEffectScript = R"(
system bench
{
    scale_velocity 1.5
    technique flame
    {
        visual_particle_quota 500
        material glow
        default_particle_width 4
        emitter Point
        {
            emission_rate 100
            velocity 20
        }
    }
    technique smoke
    {
        visual_particle_quota 200
        max_velocity 10
        emitter Box
        {
            box_width 10
            emission_rate 30
        }
    }
}
)";

std::filesystem::path effectFolder()
{
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("bench-paeffect-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "effects");
    std::filesystem::create_directories(folder / "materials");
    return folder;
}

std::string writeEffect(const std::string& name)
{
    std::filesystem::create_directories(effectFolder() / "effects");
    const std::string path = (effectFolder() / "effects" / name).string();
    std::ofstream(path) << kEffectScript;
    return path;
}

// Creating an effect whose script was compiled before: translation only.
void BM_PAEffectCreateCached(benchmark::State& state)
{
    fw::AutoreleasePool autoreleased;
    const std::string path = writeEffect("cached.pu");
    fw::PAParticleSystem3D::create(path);
    for (auto _ : state) {
        benchmark::DoNotOptimize(fw::PAParticleSystem3D::create(path));
        state.PauseTiming();
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
    std::filesystem::remove_all(effectFolder());
}
BENCHMARK(BM_PAEffectCreateCached)->Unit(benchmark::kMicrosecond);

// Creating an effect from a script never read before: read, compile and
// translate.
void BM_PAEffectCreateFirstCompile(benchmark::State& state)
{
    fw::AutoreleasePool autoreleased;
    int serial = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = writeEffect("first" + std::to_string(serial++) + ".pu");
        state.ResumeTiming();
        benchmark::DoNotOptimize(fw::PAParticleSystem3D::create(path));
        state.PauseTiming();
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
        std::filesystem::remove(path);
        state.ResumeTiming();
    }
    std::filesystem::remove_all(effectFolder());
}
BENCHMARK(BM_PAEffectCreateFirstCompile)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
