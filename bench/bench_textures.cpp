// The texture atlas and the texture cache's loader on a headless GL context.
// Drawing an unchanged atlas must upload nothing and make one draw call (a
// non-zero upload or a second draw fails the run); the loader's benchmark
// measures the main thread's time in the scheduler frames that turn 100
// decoded PNGs into textures. The counted GL entry points are wrapped at link
// time (see CMakeLists.txt).
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "BenchContext.h"
#include "ImageFixtures.h"
#include "app/HostGLExtensions.h"
#include "base/AutoreleasePool.h"
#include "base/Configuration.h"
#include "base/Scheduler.h"
#include "platform/linux-host/GLContext.h"
#include "renderer/DirectorBridge.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

namespace {
// The wrappers below raise both counters on every call, set-up included, so they mean something
// only between a reset and a read. BM_DrawUnchangedAtlas does both; the loader's benchmark reads
// neither.
long g_uploadedBytes = 0;
long g_drawCalls = 0;
} // namespace

extern "C" {
// Under the linker's symbol wrapping a call to glBufferData lands in __wrap_glBufferData, while
// __real_glBufferData names the library's own function. C linkage keeps these names unmangled so
// that the linker can match them.
void __real_glBufferData(GLenum, GLsizeiptr, const void*, GLenum);
void __real_glBufferSubData(GLenum, GLintptr, GLsizeiptr, const void*);
void __real_glDrawElements(GLenum, GLsizei, GLenum, const void*);

void __wrap_glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
{
    // With null data glBufferData only reserves storage and copies nothing, so such a call counts
    // as 0 bytes.
    g_uploadedBytes += data ? static_cast<long>(size) : 0;
    __real_glBufferData(target, size, data, usage);
}
void __wrap_glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data)
{
    g_uploadedBytes += static_cast<long>(size);
    __real_glBufferSubData(target, offset, size, data);
}
void __wrap_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    ++g_drawCalls;
    __real_glDrawElements(mode, count, type, indices);
}
}

namespace {

// Identity matrices and a scheduler for the loader's deliveries.
class BenchDirector : public fw::DirectorBridge {
public:
    // The new scheduler's first reference belongs to this object and is given up in the
    // destructor; getScheduler lends the pointer without adding one.
    BenchDirector() : scheduler(new fw::Scheduler()) {}
    ~BenchDirector() override { scheduler->release(); }
    void resetMatrixStack() override {}
    fw::Mat4 getMatrix(int) const override { return fw::Mat4::IDENTITY; }
    size_t getProjectionMatrixStackSize() const override { return 1; }
    fw::Mat4 getProjectionMatrix(size_t) const override { return fw::Mat4::IDENTITY; }
    unsigned int getTotalFrames() const override { return 0; }
    double getAnimationInterval() const override { return 1.0 / 60.0; }
    void addEventListenerWithFixedPriority(fw::EventListener*, int) override {}
    void removeEventListener(fw::EventListener*) override {}
    fw::Scheduler* getScheduler() const override { return scheduler; }
    fw::Scheduler* scheduler;
};

// An empty result means there is no context, and the caller must return at once. The extensions
// and the GPU's properties are read only once a context is current, because GL queries need one.
std::unique_ptr<fw::host::GLContext> context(benchmark::State& state)
{
    auto gl = fw::bench::currentContextOrSkip(state);
    if (!gl) {
        return gl;
    }
    fw::loadHostGLExtensions();
    fw::Configuration::getInstance()->gatherGPUInfo();
    return gl;
}

void BM_DrawUnchangedAtlas(benchmark::State& state)
{
    auto gl = context(state);
    if (!gl) {
        return;
    }
    BenchDirector director;
    // The bridge is given the address of a local object, so it is set back to null before this
    // function ends normally.
    fw::DirectorBridge::set(&director);
    const int kQuads = 10000;
    auto* atlas = new fw::TextureAtlas();
    atlas->initWithTexture(nullptr, kQuads);
    for (int i = 0; i < kQuads; ++i) {
        fw::V3F_C4B_T2F_Quad quad{};
        // Only the top left corner is set, its x running from 0 to 0.99 (quad 250 gets 0.5). The
        // other three corners stay at the origin, so the triangles have no area and filling pixels
        // adds nothing to the time.
        quad.tl.vertices = fw::Vec3(static_cast<float>(i % 100) / 100.0f, 0.01f, 0);
        atlas->updateQuad(&quad, i);
    }
    fw::GLProgram* program =
        fw::GLProgramCache::getInstance()->getGLProgram(fw::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    program->use();
    program->setUniformsForBuiltins();
    atlas->drawQuads(); // the one upload of the changed quads
    // Waits for the GPU to finish the set-up work, so that it does not run on into the timed loop.
    glFinish();

    g_uploadedBytes = 0;
    g_drawCalls = 0;
    long iterations = 0;
    for (auto _ : state) {
        atlas->drawQuads();
        ++iterations;
    }
    glFinish();
    state.counters["bytes_uploaded"] = static_cast<double>(g_uploadedBytes);
    state.counters["draws_per_drawQuads"] = iterations ? static_cast<double>(g_drawCalls) / iterations : 0.0;
    // Fewer draws than iterations fail as well: 500 iterations must count exactly 500 draws and 0
    // bytes.
    if (g_uploadedBytes != 0 || g_drawCalls != iterations) {
        state.SkipWithError("an unchanged atlas uploaded again or drew in more than one call");
    }
    atlas->release();
    // The programs belong to this run's context, so they are dropped while it still exists.
    fw::GLProgramCache::destroyInstance();
    fw::DirectorBridge::set(nullptr);
}
BENCHMARK(BM_DrawUnchangedAtlas)->Unit(benchmark::kMicrosecond);

// Time is added up by hand from two parts, queuing the requests and running the scheduler's
// updates; decoding that goes on between updates is left out.
void BM_AsyncLoadHundredPngs(benchmark::State& state)
{
    auto gl = context(state);
    if (!gl) {
        return;
    }
    BenchDirector director;
    fw::DirectorBridge::set(&director);
    // mkdtemp writes the chosen name over the six X's in place, so dir holds the real folder
    // afterwards.
    std::string dir = (std::filesystem::temp_directory_path() / "fwbenchtextures.XXXXXX").string();
    if (::mkdtemp(dir.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const int kFiles = 100;
    const fw::test::Bytes png = fw::test::encodePng(128, 128, PNG_COLOR_TYPE_RGBA, 8, fw::test::rgbaPattern(128, 128));
    for (int i = 0; i < kFiles; ++i) {
        // The stream is a temporary, closed at the end of this statement, so each file is complete
        // before the loader is asked for it.
        std::ofstream(dir + "/t" + std::to_string(i) + ".png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }

    double mainThreadSeconds = 0;
    long frames = 0;
    for (auto _ : state) {
        // A new cache for each iteration holds no textures from the one before.
        auto* cache = new fw::TextureCache();
        int delivered = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFiles; ++i) {
            // The callback refers to a local counter, which outlives the requests because the loop
            // below runs until all 100 have reported.
            cache->addImageAsync(dir + "/t" + std::to_string(i) + ".png",
                                 [&delivered](fw::Texture2D*) { ++delivered; });
        }
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        while (delivered < kFiles) {
            const auto frameStart = std::chrono::steady_clock::now();
            director.scheduler->update(1.0f / 60.0f);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart).count();
            ++frames;
            // Lets decoding move on between frames; the sleep falls outside both clock readings.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        state.SetIterationTime(seconds);
        mainThreadSeconds += seconds;
        cache->waitForQuit();
        cache->release();
    }
    // The total includes the time spent queuing, though only updates count as frames: 0.02 seconds
    // over 50 frames gives 400.
    state.counters["main_thread_us_per_frame"] = frames ? mainThreadSeconds * 1e6 / static_cast<double>(frames) : 0;
    std::filesystem::remove_all(dir);
    fw::GLProgramCache::destroyInstance();
    // Frees autoreleased objects while the GL context is still there.
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    fw::DirectorBridge::set(nullptr);
}
BENCHMARK(BM_AsyncLoadHundredPngs)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
