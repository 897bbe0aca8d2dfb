// The draw node on a headless GL context: appending 100,000 segments (the
// buffers grow geometrically, so each append is amortised O(1)), and a frame
// of a node holding them, plus lines and points, that did not change since
// the last frame: it uploads no buffer and costs one draw call per buffer.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <GLES2/gl2.h>

#include <string>

#include "2d/DrawNode.h"
#include "2d/Scene.h"
#include "2d/core/Director.h"
#include "BenchStage.h"
#include "base/AutoreleasePool.h"

namespace {

constexpr int kSegments = 100000;

long g_uploads = 0;
long g_drawCalls = 0;

} // namespace

extern "C" {
void __real_glBufferData(GLenum, GLsizeiptr, const void*, GLenum);
void __real_glDrawArrays(GLenum, GLint, GLsizei);

void __wrap_glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
{
    ++g_uploads;
    __real_glBufferData(target, size, data, usage);
}
void __wrap_glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    ++g_drawCalls;
    __real_glDrawArrays(mode, first, count);
}
}

namespace {

using fw::bench::BenchStage;

void appendSegments(fw::DrawNode* node)
{
    const fw::Color4F colour(0.2f, 0.8f, 0.4f, 1.0f);
    for (int i = 0; i < kSegments; ++i) {
        const float x = static_cast<float>(i % 960);
        const float y = static_cast<float>(i / 960 % 640);
        node->drawSegment(fw::Vec2(x, y), fw::Vec2(x + 5, y + 3), 1.0f, colour);
    }
}

// Items per second is the amortised append rate; the allocations stay a
// handful (one per doubling of the triangle buffer).
void BM_DrawNodeAppendSegments(benchmark::State& state)
{
    BenchStage stage(state, BenchStage::Target::None);
    if (!stage.ready()) {
        return;
    }
    long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fw::DrawNode* node = fw::DrawNode::create();
        node->retain();
        const long before = fw::bench::allocationCount();
        state.ResumeTiming();

        appendSegments(node);

        state.PauseTiming();
        allocations += fw::bench::allocationCount() - before;
        node->release();
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSegments);
    state.counters["allocs_per_append"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations() * kSegments);
}
BENCHMARK(BM_DrawNodeAppendSegments)->Unit(benchmark::kMillisecond);

// A frame of a scene holding one node with 100,000 segments, 1,000 lines and
// 1,000 points, unchanged since the frame before.
void BM_DrawNodeUnchangedFrame(benchmark::State& state)
{
    BenchStage stage(state, BenchStage::Target::None);
    if (!stage.ready()) {
        return;
    }
    fw::Director* director = fw::Director::getInstance();
    fw::DrawNode* node = fw::DrawNode::create();
    appendSegments(node);
    for (int i = 0; i < 1000; ++i) {
        const float x = static_cast<float>(i % 960);
        node->drawLine(fw::Vec2(x, 0), fw::Vec2(x, 640), fw::Color4F(1, 1, 1, 1));
        node->drawPoint(fw::Vec2(x, 320), 3, fw::Color4F(1, 0, 0, 1));
    }
    fw::Scene* scene = fw::Scene::create();
    scene->addChild(node);
    director->runWithScene(scene);
    director->mainLoop(); // uploads the three buffers once
    director->mainLoop();

    const long uploadsBefore = g_uploads;
    const long drawsBefore = g_drawCalls;
    const long allocationsBefore = fw::bench::allocationCount();
    for (auto _ : state) {
        director->mainLoop();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["uploads_per_frame"] = static_cast<double>(g_uploads - uploadsBefore) / frames;
    state.counters["draw_calls_per_frame"] = static_cast<double>(g_drawCalls - drawsBefore) / frames;
    state.counters["allocs_per_frame"] = static_cast<double>(fw::bench::allocationCount() - allocationsBefore) / frames;
}
BENCHMARK(BM_DrawNodeUnchangedFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
