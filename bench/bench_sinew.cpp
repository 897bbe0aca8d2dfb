// Cost of one skeleton world-transform pass, of a timeline's application and
// of the skeleton cache's idle frame step, and proof that none allocates: the
// runtime's allocation hooks and operator new are counted inside the timed
// loops (expected 0 per iteration).
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "BenchContext.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SkeletonBinaryWriter.h"
#include "SkeletonCache.h"
#include "editor-support/sinew/Animation.h"
#include "editor-support/sinew/Extension.h"
#include "editor-support/sinew/Skeleton.h"
#include "editor-support/sinew/SkeletonBinary.h"
#include "editor-support/sinew/SkeletonJson.h"

#include <memory>

#include "2d/core/Director.h"
#include "BenchGLView.h"
#include "base/AutoreleasePool.h"
#include "editor-support/sinew/Atlas.h"
#include "editor-support/sinew/FwAttachmentLoader.h"
#include "editor-support/sinew/SkeletonBatch.h"
#include "editor-support/sinew/SkeletonRenderer.h"
#include "platform/Image.h"
#include "platform/linux-host/GLContext.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace {

using namespace sinew;

// Counts blocks asked for through the runtime's malloc hook, which operator new's counter does not
// see. It goes up only while countingMalloc is installed and is not reset between benchmarks, so
// each user subtracts the value it read at the start.
long runtimeAllocations = 0;

// Passed to _setMalloc once a benchmark's setup is done, and taken off again with nullptr before
// teardown, so the count covers the measured loop rather than building the data.
void* countingMalloc(size_t size)
{
    ++runtimeAllocations;
    return std::malloc(size);
}

template <typename T>
T** arrayOf(int count)
{
    // T names the pointed-to type, so this allocates count pointers, not count objects. It uses
    // the runtime's own allocator because the arrays are stored in runtime structures, and the
    // benchmarks clean those up only through snSkeletonData_dispose.
    return SN_CALLOC(T*, count);
}

// Copies pointers to bones that already exist in data, so it may run only after the bone loop has
// filled every index it is given.
snBoneData** bonesOf(snSkeletonData* data, std::initializer_list<int> indices)
{
    snBoneData** bones = arrayOf<snBoneData>(static_cast<int>(indices.size()));
    int i = 0;
    for (int index : indices) {
        bones[i++] = data->bones[index];
    }
    return bones;
}

// Sixty bones: a trunk chain of twelve with four limbs of twelve hanging from it,
// every bone turned and scaled a little; IK on a one-bone and two two-bone
// chains.
snSkeletonData* sixtyBoneData()
{
    snSkeletonData* data = snSkeletonData_create();
    data->bonesCount = 60;
    data->bones = arrayOf<snBoneData>(60);
    char name[16];
    for (int i = 0; i < 60; ++i) {
        std::snprintf(name, sizeof name, "bone%d", i);
        snBoneData* parent = nullptr;
        if (i > 0) {
            // Bones 0 to 11 form the trunk. Each later multiple of 12 starts a limb on an even
            // trunk bone: 12 hangs from 2, 24 from 4, 36 from 6 and 48 from 8. The other bones
            // follow their predecessor. A parent's index is always lower than its child's, so the
            // pointer is already set when it is read.
            parent = (i % 12 == 0) ? data->bones[(i / 12) * 2] : data->bones[i - 1];
        }
        snBoneData* bone = snBoneData_create(i, name, parent);
        bone->length = 10;
        bone->x = i == 0 ? 0.0f : 10.0f;
        // Turns cycle through 0 to 30 in steps of 5, and scales through 1.0, 1.05 and 1.1; bone 6,
        // for example, gets 30 and 1.0.
        bone->rotation = static_cast<float>(i % 7) * 5.0f;
        bone->scaleX = 1.0f + static_cast<float>(i % 3) * 0.05f;
        bone->scaleY = bone->scaleX;
        // False for bones 5, 16, 27, 38 and 49, so the pass meets both settings of the flag.
        bone->inheritScale = i % 11 != 5;
        data->bones[i] = bone;
    }
    data->ikConstraintsCount = 3;
    data->ikConstraints = arrayOf<snIkConstraintData>(3);
    // Pairs are listed parent first: 23 is the child of 22, and 47 of 46. Each target lies outside
    // the limb it steers: 5 and 1 are trunk bones, and 30 belongs to the limb that starts at 24.
    const struct {
        std::initializer_list<int> bones;
        int target;
    } chains[] = {{{22, 23}, 5}, {{46, 47}, 30}, {{59}, 1}};
    for (int i = 0; i < 3; ++i) {
        std::snprintf(name, sizeof name, "ik%d", i);
        snIkConstraintData* ik = snIkConstraintData_create(name);
        ik->bonesCount = static_cast<int>(chains[i].bones.size());
        ik->bones = bonesOf(data, chains[i].bones);
        ik->target = data->bones[chains[i].target];
        data->ikConstraints[i] = ik;
    }
    return data;
}

void BM_SkeletonUpdateWorldTransform(benchmark::State& state)
{
    snSkeletonData* data = sixtyBoneData();
    snSkeleton* skeleton = snSkeleton_create(data);
    // One pass before counting starts, so anything allocated only on a first pass stays out of the
    // result.
    snSkeleton_updateWorldTransform(skeleton);
    _setMalloc(countingMalloc);
    const long runtimeStart = runtimeAllocations;
    const long newStart = fw::bench::allocationCount();
    float angle = 0;
    for (auto _ : state) {
        // Turning the root changes what the whole hierarchy inherits, so each iteration has new
        // world values to work out.
        skeleton->bones[0]->rotation = angle;
        angle += 0.5f;
        snSkeleton_updateWorldTransform(skeleton);
        // Bone 59 ends the last limb and is an IK bone too; using its result keeps the compiler
        // from dropping the work.
        benchmark::DoNotOptimize(skeleton->bones[59]->worldX);
    }
    const double iterations = static_cast<double>(state.iterations());
    // Adds the growth of both counters, the runtime hook's and operator new's, then averages it
    // over the iterations.
    state.counters["allocs_per_iter"] = benchmark::Counter(
        static_cast<double>(runtimeAllocations - runtimeStart + fw::bench::allocationCount() - newStart) / iterations);
    _setMalloc(nullptr);
    snSkeleton_dispose(skeleton);
    snSkeletonData_dispose(data);
}
BENCHMARK(BM_SkeletonUpdateWorldTransform);

// One translate timeline of 10,000 frames applied at times spread over it:
// the binary search, a Bezier interval and the write, allocation-free.
void BM_TimelineApplyTenThousandFrames(benchmark::State& state)
{
    snSkeletonData* data = sixtyBoneData();
    snSkeleton* skeleton = snSkeleton_create(data);
    const int frames = 10000;
    snTranslateTimeline* timeline = snTranslateTimeline_create(frames);
    for (int i = 0; i < frames; ++i) {
        // Frame i sits at i × 0.1 with x equal to i, so the keys run from 0 to about 999.9.
        snTranslateTimeline_setFrame(timeline, i, static_cast<float>(i) * 0.1f, static_cast<float>(i), 0);
        // A curve shapes the interval between a frame and the next one, so the last frame has none
        // to set.
        if (i + 1 < frames) {
            snCurveTimeline_setCurve(&timeline->super, i, 0.25f, 0, 0.75f, 1);
        }
    }
    // Picks bones[5] as the bone to move, the same one whose x is read back in the loop.
    timeline->targetIndex = 5;
    _setMalloc(countingMalloc);
    const long runtimeStart = runtimeAllocations;
    const long newStart = fw::bench::allocationCount();
    float time = 0;
    for (auto _ : state) {
        // Each step skips about 373 frames, so successive searches land far apart. The 27th step
        // reaches about 1007.1 and wraps to 7.1, which starts the next sweep at different times
        // from the first.
        time += 37.3f;
        if (time > 1000) {
            time -= 1000;
        }
        snTimeline_apply(&timeline->super.super, skeleton, -1, time, nullptr, nullptr, 1);
        benchmark::DoNotOptimize(skeleton->bones[5]->x);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["allocs_per_iter"] = benchmark::Counter(
        static_cast<double>(runtimeAllocations - runtimeStart + fw::bench::allocationCount() - newStart) / iterations);
    _setMalloc(nullptr);
    // The timeline was never attached to the skeleton data, so it has to be disposed separately.
    snTimeline_dispose(&timeline->super.super);
    snSkeleton_dispose(skeleton);
    snSkeletonData_dispose(data);
}
BENCHMARK(BM_TimelineApplyTenThousandFrames);

// The skeleton cache's per-frame step with nothing loading: one lock, an
// empty walk, one unlock, and no allocation.
void BM_SkeletonCacheUpdateIdle(benchmark::State& state)
{
    // Fetching the instance before the count is read keeps its creation out of the result. The
    // runtime's malloc hook is not installed here, so the counter covers operator new alone.
    SkeletonCache* cache = SkeletonCache::getInstance();
    const long newStart = fw::bench::allocationCount();
    for (auto _ : state) {
        cache->update(1.0f / 60.0f);
    }
    state.counters["allocs_per_iter"] = benchmark::Counter(
        static_cast<double>(fw::bench::allocationCount() - newStart) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SkeletonCacheUpdateIdle);

// A skeleton of 100 bones in a chain and 30 animations, each keying rotation
// and translation of ten bones over ten frames, in both file forms.
std::string hundredBoneJson()
{
    std::string text = R"({"skeleton":{"hash":"h","sinew":"3.5"},"bones":[{"name":"b0"})";
    for (int i = 1; i < 100; ++i) {
        // Every bone names the one before it as parent, which makes a single chain 100 deep.
        text += ",{\"name\":\"b" + std::to_string(i) + "\",\"parent\":\"b" + std::to_string(i - 1) +
                "\",\"x\":1.5,\"length\":2}";
    }
    text += "],\"animations\":{";
    for (int a = 0; a < 30; ++a) {
        text += (a ? ",\"a" : "\"a") + std::to_string(a) + "\":{\"bones\":{";
        for (int b = 0; b < 10; ++b) {
            std::string rotate, translate;
            for (int f = 0; f < 10; ++f) {
                const std::string time = std::to_string(f * 0.1f);
                // Every rotation key carries a Bezier curve, while the translation keys carry
                // none, so the reader handles both kinds.
                rotate += (f ? "," : "") + std::string("{\"time\":") + time + ",\"angle\":" + std::to_string(f * 3) +
                          ",\"curve\":[0.25,0,0.75,1]}";
                translate += (f ? "," : "") + std::string("{\"time\":") + time + ",\"x\":" + std::to_string(f) + "}";
            }
            // The keyed bones are b0, b10 and so on up to b90, spread along the chain.
            text += (b ? ",\"b" : "\"b") + std::to_string(b * 10) + "\":{\"rotate\":[" + rotate + "],\"translate\":[" +
                    translate + "]}";
        }
        text += "}}";
    }
    return text + "}}";
}

std::vector<unsigned char> hundredBoneBinary()
{
    sinew::test::SkeletonBinaryWriter w;
    // The format has no keys, so values must be written in exactly the order the reader takes
    // them. The closing 100 must match the number of bone records written next.
    w.string("h").string("3.5").reals({0, 0}).boolean(false).varint(100);
    for (int i = 0; i < 100; ++i) {
        // Parents are given by index, so the root's is -1.
        w.bone(("b" + std::to_string(i)).c_str(), i - 1, 1.5f, 0, 2);
    }
    // Seven zero counts for sections left empty, then the number of animations that follow.
    w.varint(0).varint(0).varint(0).varint(0).varint(0).varint(0).varint(0).varint(30);
    for (int a = 0; a < 30; ++a) {
        w.string(("a" + std::to_string(a)).c_str()).varint(0).varint(10);
        for (int b = 0; b < 10; ++b) {
            // The bone's index, then its two timelines: type 0 holds the angles and type 1 the
            // translations, each with ten frames.
            w.varint(static_cast<uint32_t>(b * 10)).varint(2);
            w.byte(0).varint(10);
            for (int f = 0; f < 10; ++f) {
                w.real(f * 0.1f).real(static_cast<float>(f * 3));
                // Only frames 0 to 8 are followed by curve data. A curve byte after the last frame
                // would be read as the start of the next record and shift everything behind it.
                if (f < 9) {
                    w.byte(2).reals({0.25f, 0, 0.75f, 1});
                }
            }
            w.byte(1).varint(10);
            for (int f = 0; f < 10; ++f) {
                w.real(f * 0.1f).real(static_cast<float>(f)).real(0);
                if (f < 9) {
                    w.byte(0);
                }
            }
        }
        // Six more zero counts close each animation; leaving one out would misalign the next
        // animation's name.
        w.varint(0).varint(0).varint(0).varint(0).varint(0).varint(0);
    }
    return w.bytes;
}

void BM_ReadSkeletonJson(benchmark::State& state)
{
    // The text is built once outside the loop, so the time covers parsing and disposing the
    // result. No attachment loader is passed, since this skeleton has no skins.
    const std::string text = hundredBoneJson();
    snSkeletonJson* json = snSkeletonJson_create(nullptr);
    for (auto _ : state) {
        snSkeletonData* data = snSkeletonJson_readSkeletonData(json, text.c_str());
        if (!data) {
            state.SkipWithError(json->error);
            break;
        }
        snSkeletonData_dispose(data);
    }
    snSkeletonJson_dispose(json);
}
BENCHMARK(BM_ReadSkeletonJson);

void BM_ReadSkeletonBinary(benchmark::State& state)
{
    const std::vector<unsigned char> bytes = hundredBoneBinary();
    snSkeletonBinary* binary = snSkeletonBinary_create(nullptr);
    for (auto _ : state) {
        // The length is passed explicitly because the data contains zero bytes and cannot be
        // treated as a C string.
        snSkeletonData* data = snSkeletonBinary_readSkeletonData(binary, bytes.data(), static_cast<int>(bytes.size()));
        if (!data) {
            state.SkipWithError(binary->error);
            break;
        }
        snSkeletonData_dispose(data);
    }
    snSkeletonBinary_dispose(binary);
}
BENCHMARK(BM_ReadSkeletonBinary);

} // namespace

// Fifty skeletons of thirty region attachments drawn into the renderer's
// queue, as a frame's draw pass does, then the batch rewound as after a drawn
// frame. The only allocations expected are the batch's vertex copies, one per
// drawn attachment (1,500 per frame).
void BM_DrawFiftySkeletonsOfThirtyAttachments(benchmark::State& state)
{
    // Declared first so that it is destroyed last: the view holds a raw pointer to it, and the
    // texture and director are torn down while it still exists.
    std::unique_ptr<fw::host::GLContext> context = fw::bench::currentContextOrSkip(state);
    if (!context) {
        return;
    }
    fw::Director* director = fw::Director::getInstance();
    auto* view = new fw::bench::BenchGLView(context.get());
    director->setOpenGLView(view);
    view->release();

    // 1,024 bytes of 255, an opaque white 16 × 16 texture.
    std::vector<unsigned char> rgba(16 * 16 * 4, 255);
    auto* image = new fw::Image();
    image->initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), 16, 16, 8, true);
    auto* texture = new fw::Texture2D();
    texture->initWithImage(image);
    image->release();

    // A one-page, one-region atlas put together by hand, so no atlas file is needed. Its region is
    // called "box", the name the skin's attachments use.
    snAtlas* atlas = SN_NEW(snAtlas);
    atlas->pages = snAtlasPage_create(atlas, "page.png");
    atlas->pages->rendererObject = texture; // the atlas releases it
    atlas->regions = SN_NEW(snAtlasRegion);
    atlas->regions->name = snString_copy("box");
    atlas->regions->page = atlas->pages;
    atlas->regions->u2 = atlas->regions->v2 = 1;
    atlas->regions->width = atlas->regions->height = atlas->regions->originalWidth = atlas->regions->originalHeight =
        16;

    std::string json = R"({"skeleton":{"hash":"h","sinew":"3.5"},"bones":[{"name":"root"})";
    std::string slots, skin;
    for (int i = 0; i < 30; ++i) {
        const std::string n = std::to_string(i);
        // All thirty bones hang directly from the root, bone i at x = 4i and turned by i, so b29
        // sits at 116.
        json +=
            R"(,{"name":"b)" + n + R"(","parent":"root","x":)" + std::to_string(i * 4) + R"(,"rotation":)" + n + "}";
        slots += (i ? "," : "") + std::string(R"({"name":"s)") + n + R"(","bone":"b)" + n + R"(","attachment":"box"})";
        skin += (i ? "," : "") + std::string(R"("s)") + n + R"(":{"box":{"width":16,"height":16}})";
    }
    json += "],\"slots\":[" + slots + "],\"skins\":{\"default\":{" + skin + "}}}";

    FwAttachmentLoader* loader = FwAttachmentLoader_create(atlas);
    snSkeletonJson* reader = snSkeletonJson_create(&loader->super);
    snSkeletonData* data = snSkeletonJson_readSkeletonData(reader, json.c_str());
    snSkeletonJson_dispose(reader);
    if (!data) {
        state.SkipWithError("the skeleton could not be read");
        return;
    }
    std::vector<SkeletonRenderer*> nodes;
    for (int i = 0; i < 50; ++i) {
        SkeletonRenderer* node = SkeletonRenderer::createWithData(data);
        node->retain();
        nodes.push_back(node);
    }
    fw::Renderer* renderer = director->getRenderer();
    SkeletonBatch* batch = SkeletonBatch::getInstance();
    // Nothing renders the queue, so the time covers building the commands and vertices, not GL
    // drawing. The queue is emptied before the batch is rewound, so no queued command still refers
    // to batch storage about to be reused.
    auto frame = [&] {
        for (SkeletonRenderer* node : nodes) {
            node->draw(renderer, fw::Mat4::IDENTITY, 0);
        }
        renderer->clean();
        batch->rewind();
    };
    frame(); // the batch grows its chain once
    const long runtimeStart = runtimeAllocations;
    const long newStart = fw::bench::allocationCount();
    sinew::_setMalloc(countingMalloc);
    for (auto _ : state) {
        frame();
    }
    sinew::_setMalloc(nullptr);
    const auto iterations = static_cast<double>(state.iterations());
    // With 50 nodes of 30 attachments, one vertex copy each gives the expected 1,500.
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(runtimeAllocations - runtimeStart + fw::bench::allocationCount() - newStart) / iterations);

    for (SkeletonRenderer* node : nodes) {
        node->release();
    }
    snSkeletonData_dispose(data);
    // The reader was disposed right after parsing, but the loader is released only here, after the
    // data whose attachments it made and before the atlas it was created from.
    snAttachmentLoader_dispose(&loader->super);
    snAtlas_dispose(atlas);
    SkeletonBatch::destroyInstance();
    // end() only requests the shutdown; the mainLoop() call after it carries it out, and the pool
    // is then drained while the GL context still exists.
    director->end();
    director->mainLoop();
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_DrawFiftySkeletonsOfThirtyAttachments)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
