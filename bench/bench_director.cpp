// Cost of the director's frame on an empty scene, with no GL view and with a
// view on a headless GL context. Both count the heap allocations made inside
// the timed loop: the frame path allocates nothing of its own, so a non-zero
// count fails the benchmark.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "BenchContext.h"
#include "FrameAllocations.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "2d/Scene.h"
#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "BenchGLView.h"
#include "base/AutoreleasePool.h"
#include "platform/linux-host/GLContext.h"

namespace {

using fw::bench::BenchGLView;

constexpr int kFrames = 1000;
constexpr int kWarmUpFrames = 10;

void purgeDirector()
{
    fw::Director::getInstance()->end();
    fw::Director::getInstance()->mainLoop();
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
}

void runFrames(benchmark::State& state, fw::Director* director)
{
    director->runWithScene(fw::Scene::create());
    // The first frames switch the scene in and size the lists they reuse.
    for (int i = 0; i < kWarmUpFrames; ++i) {
        director->mainLoop();
    }
    const long allocations = fw::bench::runFramesCountingAllocations(state, [director] { director->mainLoop(); });
    if (allocations != 0) {
        state.SkipWithError("the frame path allocated on the heap");
    }
}

// 1,000 frames without a GL view: updates, scene switching and events.
void BM_DirectorMainLoop(benchmark::State& state)
{
    fw::Director* director = fw::Director::getInstance();
    director->getEventDispatcher()->setEnabled(true);
    runFrames(state, director);
    purgeDirector();
}
BENCHMARK(BM_DirectorMainLoop)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

// The same with a view: the scene renders through its default camera.
void BM_DirectorMainLoopWithView(benchmark::State& state)
{
    std::unique_ptr<fw::host::GLContext> context = fw::bench::currentContextOrSkip(state, true);
    if (!context) {
        return;
    }
    fw::Director* director = fw::Director::getInstance();
    auto* view = new BenchGLView(context.get());
    director->setOpenGLView(view);
    view->release();
    runFrames(state, director);
    purgeDirector();
}
BENCHMARK(BM_DirectorMainLoopWithView)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
