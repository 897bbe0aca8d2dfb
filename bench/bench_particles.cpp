// 2D particles on a headless GL context, in steady flow (as many births as
// deaths each frame): 20 standalone quad systems of 1,000 particles and a
// batch node of 10 more. One frame is every system's update (emission,
// ageing, death, motion and the quad rewrite, plus the vertex-buffer upload
// of the standalone ones) and the queueing of their commands: one per
// standalone system, one for the whole batch. The frame must fit well inside
// the 33 ms of a frame at 30 fps and allocate nothing. A second benchmark
// runs the same scene through the director's whole frame, GL drawing on the
// software rasteriser included.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "FrameAllocations.h"

#include <vector>

#include "2d/Scene.h"
#include "2d/core/Director.h"
#include "2d/particles/ParticleBatchNode.h"
#include "2d/particles/ParticleExamples.h"
#include "2d/particles/ParticleSystemQuad.h"
#include "BenchStage.h"
#include "renderer/Renderer.h"

namespace {

constexpr int kStandalone = 20;
constexpr int kBatched = 10;
constexpr int kParticles = 1000;
constexpr float kFrame = 1.0f / 30.0f;

using fw::bench::BenchStage;

// A system that keeps about kParticles alive: lives of 2 ± 0.5 s at 500 births
// a second, moving under gravity with some spin and a colour fade.
void configure(fw::ParticleSystemQuad* system, float x, float y)
{
    system->setDuration(fw::ParticleSystem::DURATION_INFINITY);
    system->setLife(2.0f);
    system->setLifeVar(0.5f);
    system->setEmissionRate(kParticles / 2.0f);
    system->setSpeed(80.0f);
    system->setSpeedVar(30.0f);
    system->setAngle(90.0f);
    system->setAngleVar(60.0f);
    system->setGravity(fw::Vec2(0, -40));
    system->setRadialAccel(10.0f);
    system->setTangentialAccel(5.0f);
    system->setStartSize(8.0f);
    system->setStartSizeVar(2.0f);
    system->setEndSize(2.0f);
    system->setStartSpin(0.0f);
    system->setEndSpin(180.0f);
    system->setStartColor(fw::Color4F(1, 0.6f, 0.2f, 1));
    system->setEndColor(fw::Color4F(0.2f, 0.2f, 1, 0));
    system->setPosition(x, y);
}

// The systems in a scene, on a stage with a frame buffer of its own so that
// the whole-frame benchmark really rasterises.
class Stage : public BenchStage {
public:
    explicit Stage(benchmark::State& state) : BenchStage(state)
    {
        if (!ready()) {
            return;
        }
        scene = fw::Scene::create();
        scene->retain();
        fw::Texture2D* spot = fw::particleSpotTexture();
        for (int i = 0; i < kStandalone; ++i) {
            fw::ParticleSystemQuad* system = fw::ParticleSystemQuad::createWithTotalParticles(kParticles);
            system->setTexture(spot);
            configure(system, 48.0f + 44.0f * i, 200.0f);
            scene->addChild(system);
            systems.push_back(system);
        }
        batch = fw::ParticleBatchNode::createWithTexture(spot, kBatched * kParticles);
        scene->addChild(batch);
        for (int i = 0; i < kBatched; ++i) {
            fw::ParticleSystemQuad* system = fw::ParticleSystemQuad::createWithTotalParticles(kParticles);
            configure(system, 48.0f + 88.0f * i, 420.0f);
            batch->addChild(system);
            systems.push_back(system);
        }
        // Into steady flow: every system full, births matching deaths.
        for (int frame = 0; frame < 90; ++frame) {
            for (fw::ParticleSystem* system : systems) {
                system->update(kFrame);
            }
        }
    }
    ~Stage()
    {
        if (ready()) {
            scene->release();
        }
    }

    long liveParticles() const
    {
        long live = 0;
        for (fw::ParticleSystem* system : systems) {
            live += system->getParticleCount();
        }
        return live;
    }

    fw::Scene* scene = nullptr;
    fw::ParticleBatchNode* batch = nullptr;
    std::vector<fw::ParticleSystem*> systems;
};

// Update and queue: what the engine does per frame for particles before GL.
void BM_ParticleFrameUpdateAndQueue(benchmark::State& state)
{
    Stage stage(state);
    if (!stage.ready()) {
        return;
    }
    fw::Renderer renderer;
    // One frame first: the renderer's queues take their size.
    for (fw::ParticleSystem* system : stage.systems) {
        system->visit(&renderer, fw::Mat4::IDENTITY, 0);
    }
    renderer.clean();
    long commands = 0;
    long live = 0;
    const long allocationsBefore = fw::bench::allocationCount();
    for (auto _ : state) {
        for (fw::ParticleSystem* system : stage.systems) {
            system->update(kFrame);
        }
        for (int i = 0; i < kStandalone; ++i) {
            stage.systems[i]->visit(&renderer, fw::Mat4::IDENTITY, 0);
        }
        stage.batch->visit(&renderer, fw::Mat4::IDENTITY, 0);
        commands += static_cast<long>(renderer.getRenderQueue(0).size());
        live += stage.liveParticles();
        renderer.clean();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(fw::bench::allocationCount() - allocationsBefore) / frames);
    state.counters["commands_per_frame"] = benchmark::Counter(static_cast<double>(commands) / frames);
    state.counters["live_particles"] = benchmark::Counter(static_cast<double>(live) / frames);
    state.SetItemsProcessed(live);
}
BENCHMARK(BM_ParticleFrameUpdateAndQueue)->Unit(benchmark::kMillisecond);

// The director's whole frame on the same scene: scheduler updates, visit,
// render on the software rasteriser, present.
void BM_ParticleDirectorFrame(benchmark::State& state)
{
    Stage stage(state);
    if (!stage.ready()) {
        return;
    }
    fw::Director* director = fw::Director::getInstance();
    director->runWithScene(stage.scene);
    // The first frames start the scene and let the driver build its programs.
    for (int frame = 0; frame < 10; ++frame) {
        director->mainLoop();
    }
    fw::bench::runFramesCountingAllocations(state, [director] { director->mainLoop(); });
    state.counters["draw_calls"] = benchmark::Counter(static_cast<double>(director->getRenderer()->getDrawnBatches()));
    state.counters["live_particles"] = benchmark::Counter(static_cast<double>(stage.liveParticles()));
}
BENCHMARK(BM_ParticleDirectorFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
