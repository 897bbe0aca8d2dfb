// Motion streaks in steady flow on a headless GL context: 20 streaks whose
// followed points circle the screen, each frame stepped by 1/60 s so that
// every streak holds about 60 points, drops its oldest and gains a new one.
// A frame is the 20 updates plus the director's frame that draws them (one
// draw call each). Fast mode rebuilds only the new segment; without it the
// whole strip is rebuilt every frame. Neither allocates.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "2d/Director.h"
#include "2d/MotionStreak.h"
#include "2d/Scene.h"
#include "BenchGLView.h"
#include "base/AutoreleasePool.h"
#include "platform/Image.h"
#include "platform/linux-host/GLContext.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace {

constexpr int kStreaks = 20;
constexpr float kStep = 1.0f / 60.0f;

using fw::bench::BenchGLView;

class Stage {
public:
    explicit Stage(benchmark::State& state)
    {
        std::string why;
        _context = fw::host::GLContext::createHeadless(&why);
        if (!_context || !_context->makeCurrent()) {
            state.SkipWithError(("no headless GL context: " + why).c_str());
            _context.reset();
            return;
        }
        auto* view = new BenchGLView(_context.get());
        fw::Director::getInstance()->setOpenGLView(view);
        view->release();
    }
    ~Stage()
    {
        if (!_context) {
            return;
        }
        fw::Director::getInstance()->end();
        fw::Director::getInstance()->mainLoop();
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    bool ready() const { return _context != nullptr; }

private:
    std::unique_ptr<fw::host::GLContext> _context;
};

fw::Texture2D* whiteTexture()
{
    std::vector<unsigned char> rgba(8 * 8 * 4, 255);
    auto* image = new fw::Image();
    image->initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), 8, 8, 8, false);
    auto* texture = new fw::Texture2D();
    texture->initWithImage(image);
    image->release();
    texture->autorelease();
    return texture;
}

// Where streak s follows on frame f: circles of different radii.
fw::Vec2 pointAt(int s, long f)
{
    const float angle = static_cast<float>(f) * 0.05f + static_cast<float>(s);
    const float radius = 40.0f + 12.0f * static_cast<float>(s);
    return fw::Vec2(480.0f + radius * std::cos(angle), 320.0f + radius * std::sin(angle));
}

void BM_MotionStreakFrame(benchmark::State& state)
{
    Stage stage(state);
    if (!stage.ready()) {
        for (auto _ : state) {
        }
        return;
    }
    const bool fastMode = state.range(0) != 0;
    fw::Director* director = fw::Director::getInstance();
    director->setAnimationInterval(kStep);
    fw::Texture2D* texture = whiteTexture();
    fw::Scene* scene = fw::Scene::create();
    std::vector<fw::MotionStreak*> streaks;
    for (int s = 0; s < kStreaks; ++s) {
        fw::MotionStreak* streak = fw::MotionStreak::create(1.0f, 1.0f, 8.0f, fw::Color3B(255, 200, 100), texture);
        streak->setFastMode(fastMode);
        // Stepped by the benchmark with a fixed delta, not by the clock.
        streak->unscheduleUpdate();
        scene->addChild(streak);
        streaks.push_back(streak);
    }
    director->runWithScene(scene);

    long frame = 0;
    auto step = [&] {
        for (int s = 0; s < kStreaks; ++s) {
            streaks[static_cast<size_t>(s)]->setPosition(pointAt(s, frame));
            streaks[static_cast<size_t>(s)]->update(kStep);
        }
        director->mainLoop();
        ++frame;
    };
    // Two fade times: every streak is full and in steady flow.
    for (int i = 0; i < 120; ++i) {
        step();
    }

    const long allocationsBefore = fw::bench::allocationCount();
    for (auto _ : state) {
        step();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] =
        static_cast<double>(fw::bench::allocationCount() - allocationsBefore) / frames;
    state.counters["points_per_streak"] = static_cast<double>(streaks[0]->getPointCount());
    state.counters["draw_calls_per_frame"] = static_cast<double>(director->getRenderer()->getDrawnBatches());
}
BENCHMARK(BM_MotionStreakFrame)->Arg(1)->Arg(0)->ArgName("fast")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
