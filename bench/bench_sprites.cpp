// 10,000 static sprites on a headless GL context: the cost of visiting them
// (each queues its one reused triangles command) and of a whole director
// frame. Once the first visit has culled them, unchanged sprites under an
// unchanged default camera must not run the visibility test again; the
// renderer's test is wrapped at link time (see CMakeLists.txt) to count it,
// and a non-zero count or a heap allocation in the visit fails the run.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <memory>
#include <string>
#include <vector>

#include "2d/Camera.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/core/Director.h"
#include "BenchGLView.h"
#include "BenchTexture.h"
#include "base/AutoreleasePool.h"
#include "platform/linux-host/GLContext.h"
#include "renderer/RenderPassView.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace {
long g_visibilityChecks = 0;
} // namespace

// The renderer's visibility test, counted: the symbol is
// fw::Renderer::checkVisibility(const fw::Mat4&, const fw::Size&).
extern "C" {
bool __real__ZN2fw8Renderer15checkVisibilityERKNS_4Mat4ERKNS_4SizeE(fw::Renderer*, const fw::Mat4&, const fw::Size&);
bool __wrap__ZN2fw8Renderer15checkVisibilityERKNS_4Mat4ERKNS_4SizeE(fw::Renderer* renderer, const fw::Mat4& m,
                                                                    const fw::Size& s)
{
    ++g_visibilityChecks;
    return __real__ZN2fw8Renderer15checkVisibilityERKNS_4Mat4ERKNS_4SizeE(renderer, m, s);
}
}

namespace {

constexpr int kSprites = 10000;

using fw::bench::BenchGLView;

// A director on a headless view running a scene of 10,000 small sprites
// spread over the screen (a quarter of them off it), one frame already drawn.
class SpriteWorld {
public:
    bool open(std::string* why, int sprites = kSprites)
    {
        _context = fw::host::GLContext::createHeadless(why);
        if (!_context || !_context->makeCurrent()) {
            return false;
        }
        director = fw::Director::getInstance();
        auto* view = new BenchGLView(_context.get());
        director->setOpenGLView(view);
        view->release();

        fw::Texture2D* texture = fw::bench::solidTexture(16, 16, 255, true);

        scene = fw::Scene::create();
        for (int i = 0; i < sprites; ++i) {
            fw::Sprite* sprite = fw::Sprite::createWithTexture(texture);
            sprite->setPosition(static_cast<float>((i % 100) * 12), static_cast<float>((i / 100) * 8));
            scene->addChild(sprite);
        }
        director->runWithScene(scene);
        director->mainLoop();
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
        return true;
    }

    ~SpriteWorld()
    {
        if (director) {
            director->end();
            director->mainLoop();
            fw::PoolManager::getInstance()->getCurrentPool()->clear();
        }
    }

    fw::Director* director = nullptr;
    fw::Scene* scene = nullptr;

private:
    std::unique_ptr<fw::host::GLContext> _context;
};

// What the scene's render pass tells the renderer while its default camera
// draws: the pass that culls, its view unmoved since the last frame.
fw::RenderPassView defaultCameraPass(const SpriteWorld& world)
{
    fw::Camera* camera = world.scene->getDefaultCamera();
    fw::RenderPassView pass;
    pass.viewProjection = camera->getViewProjectionMatrix();
    pass.view = camera->getViewMatrix();
    pass.winSize = world.director->getWinSize();
    pass.visibleRect = fw::Rect(world.director->getVisibleOrigin(), world.director->getVisibleSize());
    pass.culls = true;
    pass.setUpWorldCulling();
    return pass;
}

// Opens the world; without one the benchmark is marked skipped, with why.
bool openOrSkip(SpriteWorld& world, benchmark::State& state, int sprites = kSprites)
{
    std::string why;
    if (world.open(&why, sprites)) {
        return true;
    }
    state.SkipWithError(("no headless GL context: " + why).c_str());
    for (auto _ : state) {
    }
    return false;
}

// Visiting the unchanged scene through its default camera: every sprite's
// draw queues its command; the renderer's queue is then dropped undrawn.
void BM_VisitStaticSprites(benchmark::State& state)
{
    SpriteWorld world;
    if (!openOrSkip(world, state)) {
        return;
    }
    fw::Renderer* renderer = world.director->getRenderer();
    fw::Camera::setVisitingCamera(world.scene->getDefaultCamera());
    const fw::RenderPassView pass = defaultCameraPass(world);
    renderer->setPassView(&pass);

    g_visibilityChecks = 0;
    const long before = fw::bench::allocationCount();
    for (auto _ : state) {
        world.scene->visit(renderer, fw::Mat4::IDENTITY, 0);
        renderer->clean();
    }
    const long allocations = fw::bench::allocationCount() - before;
    renderer->setPassView(nullptr);
    fw::Camera::setVisitingCamera(nullptr);

    const double frames = static_cast<double>(state.iterations());
    state.counters["visibility_checks_per_frame"] =
        benchmark::Counter(static_cast<double>(g_visibilityChecks) / frames);
    state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocations) / frames);
    state.SetItemsProcessed(state.iterations() * kSprites);
    if (g_visibilityChecks != 0) {
        state.SkipWithError("unchanged sprites ran the visibility test again");
    } else if (allocations != 0) {
        state.SkipWithError("visiting static sprites allocated on the heap");
    }
}
BENCHMARK(BM_VisitStaticSprites)->Unit(benchmark::kMicrosecond);

// 50,000 sprites, every one moved before each visit (as the sprite game's
// script moves them), visited through the running scene's default camera,
// which culls; the queue is then dropped undrawn. Time per sprite.
void BM_VisitMovedSprites(benchmark::State& state)
{
    constexpr int kMoved = 50000;
    SpriteWorld world;
    if (!openOrSkip(world, state, kMoved)) {
        return;
    }
    fw::Renderer* renderer = world.director->getRenderer();
    fw::Camera::setVisitingCamera(world.scene->getDefaultCamera());
    const fw::RenderPassView pass = defaultCameraPass(world);
    renderer->setPassView(&pass);
    const fw::Vector<fw::Node*>& sprites = world.scene->getChildren();
    float step = 0.5f;
    const long before = fw::bench::allocationCount();
    for (auto _ : state) {
        for (fw::Node* sprite : sprites) {
            const fw::Vec2& at = sprite->getPosition();
            sprite->setPosition(at.x + step, at.y);
        }
        step = -step;
        world.scene->visit(renderer, fw::Mat4::IDENTITY, 0);
        renderer->clean();
    }
    const long allocations = fw::bench::allocationCount() - before;
    renderer->setPassView(nullptr);
    fw::Camera::setVisitingCamera(nullptr);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * kMoved);
}
BENCHMARK(BM_VisitMovedSprites)->Unit(benchmark::kMicrosecond);

// The director's whole frame over the same scene: visit, batching and GL.
void BM_FrameStaticSprites(benchmark::State& state)
{
    SpriteWorld world;
    if (!openOrSkip(world, state)) {
        return;
    }
    g_visibilityChecks = 0;
    for (auto _ : state) {
        world.director->mainLoop();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["visibility_checks_per_frame"] =
        benchmark::Counter(static_cast<double>(g_visibilityChecks) / frames);
    // Reported, not enforced: the scene's render hands its default camera an
    // eye transform every frame, which the camera counts as a moved view.
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_FrameStaticSprites)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
