// Batching throughput of the renderer on a headless GL context: a frame of
// same-material quads, each its own quad command with its own model-view (as
// sprites queue them), is filed, sorted, copied to world space and drawn.
// Reports draw calls per frame (one per 16384 quads), the CPU time spent in
// render, and heap allocations per frame after warm-up, which must be 0.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "BenchContext.h"

#include <GLES2/gl2.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/HostGLExtensions.h"
#include "base/AutoreleasePool.h"
#include "base/Configuration.h"
#include "platform/linux-host/GLContext.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/QuadCommand.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"

namespace {

// One quad per command, spread over clip space so that the draws cost little.
struct Frame {
    std::vector<fw::V3F_C4B_T2F_Quad> quads;
    std::vector<fw::QuadCommand> commands;
    std::vector<fw::Mat4> transforms;

    explicit Frame(size_t count) : quads(count), commands(count), transforms(count)
    {
        const fw::Color4B white(255, 255, 255, 255);
        for (size_t i = 0; i < count; ++i) {
            fw::V3F_C4B_T2F_Quad& q = quads[i];
            q.tl = {fw::Vec3(0.0f, 0.01f, 0.0f), white, fw::Tex2F(0, 0)};
            q.bl = {fw::Vec3(0.0f, 0.0f, 0.0f), white, fw::Tex2F(0, 1)};
            q.tr = {fw::Vec3(0.01f, 0.01f, 0.0f), white, fw::Tex2F(1, 0)};
            q.br = {fw::Vec3(0.01f, 0.0f, 0.0f), white, fw::Tex2F(1, 1)};
            const float x = static_cast<float>(i % 100) / 50.0f - 1.0f;
            const float y = static_cast<float>(i / 100 % 100) / 50.0f - 1.0f;
            fw::Mat4::createTranslation(x, y, 0.0f, &transforms[i]);
        }
    }
};

void BM_SameMaterialQuads(benchmark::State& state)
{
    auto gl = fw::bench::currentContextOrSkip(state);
    if (!gl) {
        return;
    }
    fw::loadHostGLExtensions();
    fw::Configuration::getInstance()->gatherGPUInfo();
    fw::RenderState::initialize();
    {
        auto renderer = std::make_unique<fw::Renderer>();
        renderer->initGLView();
        fw::GLProgramState* programState =
            fw::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
        GLuint texture = 0;
        glGenTextures(1, &texture);
        const unsigned char texel[4] = {255, 255, 255, 255};
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);

        Frame frame(static_cast<size_t>(state.range(0)));
        const auto drawFrame = [&] {
            for (size_t i = 0; i < frame.commands.size(); ++i) {
                frame.commands[i].init(0, texture, programState, fw::BlendFunc::ALPHA_PREMULTIPLIED, &frame.quads[i], 1,
                                       frame.transforms[i], 0);
                renderer->addCommand(&frame.commands[i]);
            }
            const auto start = std::chrono::steady_clock::now();
            renderer->render();
            glFinish();
            return std::chrono::steady_clock::now() - start;
        };

        // Warm-up: the queues, the batch table and the shared indices reach
        // their size here and keep it.
        drawFrame();
        drawFrame();

        const long allocationsBefore = fw::bench::allocationCount();
        std::chrono::steady_clock::duration renderTime{};
        renderer->clearDrawStats();
        for (auto _ : state) {
            renderTime += drawFrame();
        }
        const long allocations = fw::bench::allocationCount() - allocationsBefore;
        const double frames = static_cast<double>(state.iterations());
        state.counters["draws_per_frame"] = static_cast<double>(renderer->getDrawnBatches()) / frames;
        state.counters["render_ms"] = std::chrono::duration<double, std::milli>(renderTime).count() / frames;
        state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
        const auto expectedDraws = static_cast<uint64_t>((state.range(0) + 16383) / 16384);
        if (allocations != 0) {
            state.SkipWithError("the frame path allocated after warm-up");
        } else if (renderer->getDrawnBatches() != expectedDraws * state.iterations()) {
            state.SkipWithError("same-material quads took more draw calls than the batch size needs");
        }
        glDeleteTextures(1, &texture);
    }
    fw::RenderState::finalize();
    fw::GLProgramStateCache::destroyInstance();
    fw::GLProgramCache::destroyInstance();
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_SameMaterialQuads)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
