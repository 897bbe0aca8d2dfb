// Grid effects on a headless GL context: a picture in a grid node under
// Waves3D on a 64 x 48 mesh (3,185 points) and under WavesTiles3D on a
// 64 x 48 mosaic (3,072 tiles). The effects' updates alone, and whole frames
// that capture the picture into the grid's texture and draw it through the
// mesh with one indexed draw call. Neither allocates.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "FrameAllocations.h"

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/actions/ActionGrid3D.h"
#include "2d/actions/ActionTiledGrid.h"
#include "2d/actions/NodeGrid.h"
#include "2d/core/Director.h"
#include "BenchStage.h"
#include "BenchTexture.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
const fw::Size kGridSize(64, 48);

// A running scene holding a grid node with a window-sized picture, the
// effect started on it and held by the benchmark, which sets its time.
class Effect {
public:
    explicit Effect(fw::GridAction* action) : _action(action)
    {
        fw::Director* director = fw::Director::getInstance();
        director->setAnimationInterval(kStep);
        fw::Scene* scene = fw::Scene::create();
        fw::NodeGrid* node = fw::NodeGrid::create();
        fw::Sprite* sprite = fw::Sprite::createWithTexture(fw::bench::rampTexture(64, 7, 200));
        sprite->setScale(15.0f, 10.0f);
        sprite->setPosition(480.0f, 320.0f);
        node->addChild(sprite);
        scene->addChild(node);
        director->runWithScene(scene);
        _action->retain();
        _action->startWithTarget(node);
        for (int i = 0; i < 10; ++i) {
            step();
            director->mainLoop();
        }
    }
    ~Effect() { _action->release(); }
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    void step()
    {
        _time += kStep / 4.0f;
        if (_time > 1.0f) {
            _time -= 1.0f;
        }
        _action->update(_time);
    }

private:
    fw::GridAction* _action;
    float _time = 0.0f;
};

fw::GridAction* makeEffect(int kind)
{
    if (kind == 0) {
        return fw::Waves3D::create(4.0f, kGridSize, 3, 20.0f);
    }
    return fw::WavesTiles3D::create(4.0f, kGridSize, 3, 20.0f);
}

// The effect's own work: every point (or tile) rebuilt from the base shape.
void BM_GridEffectUpdate(benchmark::State& state)
{
    fw::bench::BenchStage stage(state);
    if (!stage.ready()) {
        return;
    }
    Effect effect(makeEffect(static_cast<int>(state.range(0))));
    fw::bench::runFramesCountingAllocations(state, [&effect] { effect.step(); });
}
BENCHMARK(BM_GridEffectUpdate)->Arg(0)->Arg(1)->ArgName("tiled")->Unit(benchmark::kMicrosecond);

// The whole frame: the update, then the director's frame that captures the
// picture into the grid's texture and draws the mesh over the 960 x 640 view.
// The renderer counts the picture's draw call and, for the mosaic, the
// grid's (the continuous mesh, drawn the same way, is not counted).
void BM_GridEffectFrame(benchmark::State& state)
{
    fw::bench::BenchStage stage(state);
    if (!stage.ready()) {
        return;
    }
    fw::Director* director = fw::Director::getInstance();
    Effect effect(makeEffect(static_cast<int>(state.range(0))));
    fw::bench::runFramesCountingAllocations(state, [&effect, director] {
        effect.step();
        director->mainLoop();
    });
    state.counters["draw_calls_per_frame"] = static_cast<double>(director->getRenderer()->getDrawnBatches());
}
BENCHMARK(BM_GridEffectFrame)->Arg(0)->Arg(1)->ArgName("tiled")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
