// The sprite batch node on a headless GL context: appending 50,000 sprites
// (the atlas grows by a third when full, so each append is amortised O(1)),
// and a frame of a 50,000-sprite batch in which 1% of the sprites moved: only
// those rewrite their quads (counted per frame), and the batch queues one
// command.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <vector>

#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "2d/core/Director.h"
#include "BenchStage.h"
#include "platform/Image.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace {

constexpr int kSprites = 50000;
constexpr int kDirtyPerFrame = kSprites / 100;

// Counts the quads a frame rewrites: a sprite's updateTransform rewrites its
// quad only while it is dirty.
long g_quadsRewritten = 0;

class CountingSprite : public fw::Sprite {
public:
    static CountingSprite* make(fw::Texture2D* texture)
    {
        auto* sprite = new CountingSprite();
        sprite->initWithTexture(texture, fw::Rect(0, 0, 8, 8), false);
        sprite->autorelease();
        return sprite;
    }
    void updateTransform() override
    {
        if (isDirty()) {
            ++g_quadsRewritten;
        }
        fw::Sprite::updateTransform();
    }
};

// A director with a view on a headless context, and a texture to batch.
class Stage : public fw::bench::BenchStage {
public:
    explicit Stage(benchmark::State& state) : BenchStage(state, Target::None, Present::Nothing)
    {
        if (!ready()) {
            return;
        }
        std::vector<unsigned char> pixels(64 * 64 * 4, 255);
        auto* image = new fw::Image();
        image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 64, 64, 8, true);
        texture = new fw::Texture2D();
        texture->initWithImage(image, fw::PixelFormat::RGBA8888);
        image->release();
    }
    ~Stage()
    {
        if (ready()) {
            texture->release();
        }
    }

    // kSprites sprites, retained by the vector's owner until released.
    std::vector<fw::Sprite*> makeSprites() const
    {
        std::vector<fw::Sprite*> sprites;
        sprites.reserve(kSprites);
        for (int i = 0; i < kSprites; ++i) {
            fw::Sprite* sprite = CountingSprite::make(texture);
            sprite->setPosition(fw::Vec2(static_cast<float>(i % 960), static_cast<float>(i / 960 % 640)));
            sprite->retain();
            sprites.push_back(sprite);
        }
        return sprites;
    }

    fw::Texture2D* texture = nullptr;
};

void releaseAll(std::vector<fw::Sprite*>& sprites)
{
    for (fw::Sprite* sprite : sprites) {
        sprite->release();
    }
    sprites.clear();
}

// Appending 50,000 sprites to a batch of the given capacity; items per
// second is the amortised rate, and the atlas resizes stay logarithmic.
void BM_SpriteBatchAppend(benchmark::State& state)
{
    Stage stage(state);
    if (!stage.ready()) {
        return;
    }
    std::vector<fw::Sprite*> sprites = stage.makeSprites();
    long resizes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fw::SpriteBatchNode* batch = fw::SpriteBatchNode::createWithTexture(stage.texture, state.range(0));
        batch->retain();
        state.ResumeTiming();

        ssize_t capacity = batch->getTextureAtlas()->getCapacity();
        for (fw::Sprite* sprite : sprites) {
            batch->addChild(sprite);
            if (batch->getTextureAtlas()->getCapacity() != capacity) {
                capacity = batch->getTextureAtlas()->getCapacity();
                ++resizes;
            }
        }

        state.PauseTiming();
        batch->removeAllChildrenWithCleanup(true);
        batch->release();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
    state.counters["atlas_resizes"] =
        benchmark::Counter(static_cast<double>(resizes) / static_cast<double>(state.iterations()));
    releaseAll(sprites);
}
// Starting from the default capacity (growing 26 times) and from room for all.
BENCHMARK(BM_SpriteBatchAppend)->Arg(29)->Arg(kSprites)->Unit(benchmark::kMillisecond);

// One frame of a 50,000-sprite batch after 1% of its sprites moved: the
// moves, the quad updates and the one queued command.
void BM_SpriteBatchFrameOnePercentDirty(benchmark::State& state)
{
    Stage stage(state);
    if (!stage.ready()) {
        return;
    }
    std::vector<fw::Sprite*> sprites = stage.makeSprites();
    fw::SpriteBatchNode* batch = fw::SpriteBatchNode::createWithTexture(stage.texture, kSprites);
    batch->retain();
    for (fw::Sprite* sprite : sprites) {
        batch->addChild(sprite);
    }
    fw::Renderer renderer;
    // The first frame places every quad.
    batch->visit(&renderer, fw::Mat4::IDENTITY, 0);
    renderer.clean();

    g_quadsRewritten = 0;
    long commands = 0;
    size_t next = 0;
    float offset = 0.0f;
    const long allocationsBefore = fw::bench::allocationCount();
    for (auto _ : state) {
        offset += 1.0f;
        for (int i = 0; i < kDirtyPerFrame; ++i) {
            fw::Sprite* sprite = sprites[next];
            sprite->setPosition(sprite->getPosition().x + offset, sprite->getPosition().y);
            next = (next + 97) % sprites.size();
        }
        batch->visit(&renderer, fw::Mat4::IDENTITY, 0);
        commands += static_cast<long>(renderer.getRenderQueue(0).size());
        renderer.clean();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["quads_rewritten_per_frame"] = benchmark::Counter(static_cast<double>(g_quadsRewritten) / frames);
    state.counters["commands_per_frame"] = benchmark::Counter(static_cast<double>(commands) / frames);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(fw::bench::allocationCount() - allocationsBefore) / frames);
    if (g_quadsRewritten > static_cast<long>(kDirtyPerFrame) * state.iterations()) {
        state.SkipWithError("clean sprites rewrote their quads");
    }

    batch->removeAllChildrenWithCleanup(true);
    batch->release();
    releaseAll(sprites);
}
BENCHMARK(BM_SpriteBatchFrameOnePercentDirty)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
