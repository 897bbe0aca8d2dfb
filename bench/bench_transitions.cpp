// Scene transitions on a headless GL context. The page turn's update on the
// 16 x 12 mesh the page-turn transition uses and on a 64 x 48 one; and whole
// frames of a slide-in and of a flip half way through, each scene holding
// 200 sprites, which the transition draws in its own order. None allocates.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "FrameAllocations.h"

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/actions/ActionPageTurn3D.h"
#include "2d/actions/NodeGrid.h"
#include "2d/core/Director.h"
#include "2d/transitions/TransitionFlip.h"
#include "2d/transitions/TransitionMoving.h"
#include "BenchStage.h"
#include "BenchTexture.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

// A scene of `count` sprites spread over the 960 x 640 window.
fw::Scene* spriteScene(fw::Texture2D* texture, int count)
{
    fw::Scene* scene = fw::Scene::create();
    for (int i = 0; i < count; ++i) {
        fw::Sprite* sprite = fw::Sprite::createWithTexture(texture);
        sprite->setPosition(static_cast<float>((i * 37) % 960), static_cast<float>((i * 53) % 640));
        scene->addChild(sprite);
    }
    return scene;
}

// The page turn's own work: every point of the mesh bent about the cone.
void BM_PageTurnUpdate(benchmark::State& state)
{
    fw::bench::BenchStage stage(state);
    if (!stage.ready()) {
        return;
    }
    const fw::Size gridSize(static_cast<float>(state.range(0)), static_cast<float>(state.range(1)));
    fw::Director* director = fw::Director::getInstance();
    fw::Scene* scene = fw::Scene::create();
    fw::NodeGrid* node = fw::NodeGrid::create();
    scene->addChild(node);
    director->runWithScene(scene);
    fw::PageTurn3D* turn = fw::PageTurn3D::create(4.0f, gridSize);
    turn->retain();
    turn->startWithTarget(node);
    director->mainLoop();

    float time = 0.0f;
    const long allocationsBefore = fw::bench::allocationCount();
    for (auto _ : state) {
        time += kStep / 4.0f;
        if (time > 1.0f) {
            time -= 1.0f;
        }
        turn->update(time);
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(fw::bench::allocationCount() - allocationsBefore) / static_cast<double>(state.iterations());
    turn->release();
}
BENCHMARK(BM_PageTurnUpdate)
    ->Args({16, 12})
    ->Args({64, 48})
    ->ArgNames({"columns", "rows"})
    ->Unit(benchmark::kMicrosecond);

// Whole frames with a transition running: the scenes' actions stepped, both
// scenes visited and drawn. The transitions last far longer than the run.
void BM_TransitionFrame(benchmark::State& state)
{
    fw::bench::BenchStage stage(state);
    if (!stage.ready()) {
        return;
    }
    fw::Director* director = fw::Director::getInstance();
    director->setAnimationInterval(kStep);
    fw::Texture2D* texture = fw::bench::rampTexture(32, 5, 180);
    director->runWithScene(spriteScene(texture, 200));
    director->mainLoop();
    fw::Scene* in = spriteScene(texture, 200);
    const float duration = 1.0e6f;
    fw::TransitionScene* transition =
        state.range(0) == 0 ? static_cast<fw::TransitionScene*>(fw::TransitionSlideInL::create(duration, in))
                            : static_cast<fw::TransitionScene*>(fw::TransitionFlipX::create(duration, in));
    director->replaceScene(transition);
    for (int i = 0; i < 10; ++i) {
        director->mainLoop();
    }

    fw::bench::runFramesCountingAllocations(state, [director] { director->mainLoop(); });
    state.counters["draw_calls_per_frame"] = static_cast<double>(director->getRenderer()->getDrawnBatches());
}
BENCHMARK(BM_TransitionFrame)->Arg(0)->Arg(1)->ArgName("flip")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
