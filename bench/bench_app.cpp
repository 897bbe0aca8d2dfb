// Frame pacing of the application's frame loop at 1/30 s (two 60 Hz
// refreshes per frame): the director draws an empty scene with the
// statistics on, into a real headless surface, driven by the host's frame
// driver running uninterrupted for kFrames frames. The reported time is the
// mean interval between drawn frames; the counters add its jitter (standard
// deviation, and the worst deviation from 1/30 s).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "app/Application.h"
#include "app/FWEAGLView-ios.h"
#include "app/GLViewImpl-ios.h"
#include "base/AutoreleasePool.h"
#include "base/EventCustom.h"
#include "platform/linux-host/FrameDriver.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kFrames = 90;

class BenchApp : public fw::Application {
public:
    bool applicationDidFinishLaunching() override
    {
        fw::Director* director = fw::Director::getInstance();
        director->setAnimationInterval(1.0f / 30.0f);
        director->setDisplayStats(true);
        director->runWithScene(fw::Scene::create());
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

void BM_FramePacingAt30(benchmark::State& state)
{
    BenchApp app;
    fw::GLContextAttrs attrs = {8, 8, 8, 8, 24, 8};
    fw::GLView::setGLContextAttrs(attrs);
    fw::GLViewImpl* glview = fw::GLViewImpl::createWithRect("bench", fw::Rect(0, 0, 960, 640));
    if (!glview) {
        state.SkipWithError("no OpenGL ES 2.0 context from EGL");
        for (auto _ : state) {
        }
        return;
    }
    auto* eaglview = static_cast<fw::FWEAGLView*>(glview->getEAGLView());
    fw::Director* director = fw::Director::getInstance();
    director->setOpenGLView(glview);

    std::vector<SteadyClock::time_point> drawn;
    drawn.reserve(kFrames + 16);
    director->getEventDispatcher()->addCustomEventListener(
        fw::Director::EVENT_AFTER_DRAW, [&drawn](fw::EventCustom*) { drawn.push_back(SteadyClock::now()); });

    app.run();
    fw::host::FrameDriver* driver = fw::host::FrameDriver::getInstance();
    driver->setSurfaceView(&eaglview->surface());
    driver->runLoop(3); // the scene switches in and the statistics labels are built
    drawn.clear();

    for (auto _ : state) {
        driver->runLoop(kFrames);

        std::vector<double> intervals;
        for (size_t k = 1; k < drawn.size(); ++k) {
            intervals.push_back(std::chrono::duration<double, std::milli>(drawn[k] - drawn[k - 1]).count());
        }
        if (intervals.empty()) {
            state.SkipWithError("no frames were drawn");
            break;
        }
        double sum = 0.0;
        for (double v : intervals) {
            sum += v;
        }
        const double mean = sum / static_cast<double>(intervals.size());
        const double target = 1000.0 / 30.0;
        double squares = 0.0;
        double worst = 0.0;
        for (double v : intervals) {
            squares += (v - mean) * (v - mean);
            worst = std::fmax(worst, std::fabs(v - target));
        }
        state.SetIterationTime(mean / 1000.0);
        state.counters["mean_ms"] = mean;
        state.counters["jitter_sd_ms"] = std::sqrt(squares / static_cast<double>(intervals.size()));
        state.counters["worst_off_ms"] = worst;
    }

    eaglview->makeCurrent();
    director->end();
    director->mainLoop();
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_FramePacingAt30)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
