// Motion streaks in steady flow on a headless GL context: 20 streaks whose
// followed points circle the screen, each frame stepped by 1/60 s so that
// every streak holds about 60 points, drops its oldest and gains a new one.
// Their updates alone (fast mode rebuilds only the new segment, the other
// mode the whole strip), and whole frames that also draw them. Neither
// allocates.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <vector>

#include "2d/Scene.h"
#include "2d/core/Director.h"
#include "2d/nodes/MotionStreak.h"
#include "BenchStage.h"
#include "BenchTexture.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace {

constexpr int kStreaks = 20;
constexpr float kStep = 1.0f / 60.0f;

using fw::bench::BenchStage;

fw::Texture2D* whiteTexture()
{
    return fw::bench::solidTexture(8, 8, 255, false);
}

// Where streak s follows on frame f: circles of different radii.
fw::Vec2 pointAt(int s, long f)
{
    const float angle = static_cast<float>(f) * 0.05f + static_cast<float>(s);
    const float radius = 40.0f + 12.0f * static_cast<float>(s);
    return fw::Vec2(480.0f + radius * std::cos(angle), 320.0f + radius * std::sin(angle));
}

// 20 streaks in a running scene, stepped by the benchmark with a fixed delta
// rather than by the clock, and brought into steady flow: every streak full,
// one point dying and one added per step.
class Streaks {
public:
    explicit Streaks(bool fastMode)
    {
        fw::Director* director = fw::Director::getInstance();
        director->setAnimationInterval(kStep);
        fw::Texture2D* texture = whiteTexture();
        fw::Scene* scene = fw::Scene::create();
        for (int s = 0; s < kStreaks; ++s) {
            fw::MotionStreak* streak = fw::MotionStreak::create(1.0f, 1.0f, 8.0f, fw::Color3B(255, 200, 100), texture);
            streak->setFastMode(fastMode);
            streak->unscheduleUpdate();
            scene->addChild(streak);
            _streaks.push_back(streak);
        }
        director->runWithScene(scene);
        // Two fade times.
        for (int i = 0; i < 120; ++i) {
            step();
            director->mainLoop();
        }
    }
    // Moves every followed point along its circle and updates the streak.
    void step()
    {
        for (int s = 0; s < kStreaks; ++s) {
            fw::MotionStreak* streak = _streaks[static_cast<size_t>(s)];
            streak->setPosition(pointAt(s, _frame));
            streak->update(kStep);
        }
        ++_frame;
    }
    unsigned int points() const { return _streaks.front()->getPointCount(); }

private:
    std::vector<fw::MotionStreak*> _streaks;
    long _frame = 0;
};

// The streaks' own work: 20 updates, each ageing about 60 points and adding
// one; fast mode rebuilds one segment of the strip, the other mode all of it.
void BM_MotionStreakUpdate(benchmark::State& state)
{
    BenchStage stage(state);
    if (!stage.ready()) {
        return;
    }
    Streaks streaks(state.range(0) != 0);
    const long allocationsBefore = fw::bench::allocationCount();
    for (auto _ : state) {
        streaks.step();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(fw::bench::allocationCount() - allocationsBefore) / frames;
    state.counters["points_per_streak"] = static_cast<double>(streaks.points());
}
BENCHMARK(BM_MotionStreakUpdate)->Arg(1)->Arg(0)->ArgName("fast")->Unit(benchmark::kMicrosecond);

// The whole frame: the 20 updates, then the director's frame that clears,
// visits and draws the 960 x 640 view (one draw call per streak).
void BM_MotionStreakFrame(benchmark::State& state)
{
    BenchStage stage(state);
    if (!stage.ready()) {
        return;
    }
    fw::Director* director = fw::Director::getInstance();
    Streaks streaks(true);
    const long allocationsBefore = fw::bench::allocationCount();
    for (auto _ : state) {
        streaks.step();
        director->mainLoop();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(fw::bench::allocationCount() - allocationsBefore) / frames;
    state.counters["draw_calls_per_frame"] = static_cast<double>(director->getRenderer()->getDrawnBatches());
}
BENCHMARK(BM_MotionStreakFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
