// The skeleton cache's page-texture hand-off: loader threads wait while the
// main thread's update has the texture cache make each page, and only then
// read on; other threads are declined and make their textures themselves.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "2d/core/Director.h"
#include "AtlasTestSupport.h"
#include "DirectorFixture.h"
#include "LoaderGate.h"
#include "SkeletonBinaryWriter.h"
#include "SkeletonCache.h"
#include "SkeletonExtend.h"
#include "editor-support/sinew/AtlasGlue.h"
#include "editor-support/sinew/BoneData.h"
#include "editor-support/sinew/SkeletonData.h"
#include "renderer/Texture2D.h"

namespace skeletoncache_skeleton_cache_test {

namespace {

using sinew::test::Atlas;
using sinew::test::pageText;
using sinew::test::regionText;

// Counts the page requests that reach the texture cache, and which were
// answered inside the very call that asked.
class CountingTextureCache : public fw::TextureCache {
public:
    void addImageAsyncAwaited(const std::string& path, const AwaitedCallback& callback) override
    {
        ++issued[path.substr(path.find_last_of('/') + 1)];
        auto ran = std::make_shared<bool>(false);
        fw::TextureCache::addImageAsyncAwaited(path, [ran, callback](fw::Texture2D* texture, bool stopped) {
            *ran = true;
            callback(texture, stopped);
        });
        deliveredAtOnce += *ran ? 1 : 0;
    }
    std::map<std::string, int> issued;
    int deliveredAtOnce = 0;
};

class SkeletonCacheTest : public sinew::test::AtlasTestBase<fw::test::TextureTest> {
protected:
    void SetUp() override
    {
        AtlasTestBase::SetUp();
        if (IsSkipped()) {
            return;
        }
        counting = static_cast<CountingTextureCache*>(cacheDirector.textureCache);
        cache = SkeletonCache::getInstance();
    }

    fw::TextureCache* makeTextureCache() override { return new CountingTextureCache(); }

    void writeAtlas(const std::string& name, const std::string& text)
    {
        file(name, fw::test::Bytes(text.begin(), text.end()));
    }

    // Runs `frame` until `done` holds, for at most about twenty seconds.
    template <class Done, class Frame>
    static bool runUntil(Done done, Frame frame)
    {
        for (int i = 0; i < 20000 && !done(); ++i) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // Runs the frames of this test's director (a new one in every test):
    // its scheduler runs the cache's step and the texture cache's deliveries.
    template <class Done>
    bool pumpUntil(Done done)
    {
        return runUntil(done, [this] { cacheDirector.scheduler->update(1.0f / 60.0f); });
    }

    // Reads the atlas on a loader thread of the cache; true once delivered.
    bool readOnLoader(const std::string& key, const std::string& atlasFile, Atlas* atlas)
    {
        bool delivered = false;
        const std::string path = dir + "/" + atlasFile;
        EXPECT_TRUE(cache->startLoad(
            key,
            [path, atlas] {
                atlas->reset(sinew::snAtlas_createFromFile(path.c_str(), nullptr));
                return static_cast<sinewSkeletonData*>(nullptr);
            },
            [&delivered](sinewSkeletonData*) { delivered = true; }));
        return pumpUntil([&] { return delivered; });
    }

    CountingTextureCache* counting = nullptr;
    SkeletonCache* cache = nullptr;
};

TEST_F(SkeletonCacheTest, DeclinesThreadsItDidNotStartSoTheyMakeTheirOwnTextures)
{
    EXPECT_FALSE(cache->loadTextureOnMainThread("a.png", nullptr, {}));
    bool declined = false;
    std::thread([&] { declined = !cache->loadTextureOnMainThread("a.png", nullptr, {}); }).join();
    EXPECT_TRUE(declined);

    // An atlas read on the main thread with the cache in place.
    pageImage("page.png", 8, 4);
    const std::string text = pageText("page.png");
    Atlas atlas(sinew::snAtlas_create(text.data(), static_cast<int>(text.size()), dir.c_str(), nullptr));
    ASSERT_NE(atlas, nullptr);
    EXPECT_NE(atlas->pages->rendererObject, nullptr);
    EXPECT_EQ(atlas->pages->width, 8);
    EXPECT_TRUE(counting->issued.empty());
}

TEST_F(SkeletonCacheTest, ALoaderThreadWaitsForEachPageWhichReachesTheTextureCacheOnce)
{
    pageImage("p1.png", 16, 8);
    pageImage("p2.png", 4, 32);
    writeAtlas("two.atlas", pageText("p1.png") + regionText("a", "false", "0, 0", "8, 8") + "\n" + pageText("p2.png") +
                                regionText("b", "false", "0, 0", "4, 4"));
    Atlas atlas;
    ASSERT_TRUE(readOnLoader("two.skel", "two.atlas", &atlas));
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(counting->issued, (std::map<std::string, int>{{"p1.png", 1}, {"p2.png", 1}}));
    const sinew::snAtlasPage* second = atlas->pages->next;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(atlas->pages->width, 16);
    EXPECT_EQ(second->height, 32);
    EXPECT_NE(second->rendererObject, nullptr);
    // The page was made before its regions were read.
    EXPECT_FLOAT_EQ(sinew::snAtlas_findRegion(atlas.get(), "b")->u2, 1);
    EXPECT_EQ(cache->getRequestCount(), 0u);
}

TEST_F(SkeletonCacheTest, APageAlreadyInTheTextureCacheIsDeliveredWithinTheSameUpdate)
{
    pageImage("cached.png", 8, 8);
    ASSERT_NE(counting->addImage(dir + "/cached.png"), nullptr);
    writeAtlas("cached.atlas", pageText("cached.png"));
    Atlas atlas;
    ASSERT_TRUE(readOnLoader("cached.skel", "cached.atlas", &atlas));
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(counting->issued["cached.png"], 1);
    EXPECT_EQ(counting->deliveredAtOnce, 1);
}

TEST_F(SkeletonCacheTest, AnUnloadablePageFailsTheReadAndTheLoaderGoesOn)
{
    file("junk.png", {1, 2, 3, 4});
    for (const char* image : {"missing.png", "junk.png"}) {
        writeAtlas("bad.atlas", pageText(image));
        Atlas atlas;
        ASSERT_TRUE(readOnLoader(std::string("bad.skel.") + image, "bad.atlas", &atlas)) << image;
        EXPECT_EQ(atlas, nullptr) << image;
    }
}

TEST_F(SkeletonCacheTest, CallersOfAFileAlreadyLoadingAreDeliveredInOrderFromOneLoad)
{
    std::promise<void> go;
    std::shared_future<void> started = go.get_future().share();
    int loads = 0;
    std::vector<int> order;
    auto load = [started, &loads] {
        started.wait();
        ++loads;
        return static_cast<sinewSkeletonData*>(nullptr);
    };
    ASSERT_TRUE(cache->startLoad("same.skel", load, [&](sinewSkeletonData*) { order.push_back(1); }));
    ASSERT_TRUE(cache->startLoad("same.skel", load, [&](sinewSkeletonData*) { order.push_back(2); }));
    cache->update(0);
    EXPECT_TRUE(order.empty());
    go.set_value();
    ASSERT_TRUE(pumpUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(loads, 1);
}

// What a loader holds goes with its thread, which has ended (joined) before
// its load is delivered: none outlives its load, nor the test that started it.
TEST_F(SkeletonCacheTest, ALoaderHasEndedBeforeItsLoadIsDelivered)
{
    struct Held {
        explicit Held(std::atomic<bool>* gone) : gone(gone) {}
        ~Held()
        {
            // Slow to go, so that a loader still ending would be seen.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            gone->store(true);
        }
        std::atomic<bool>* gone;
    };
    std::atomic<bool> gone{false};
    auto held = std::make_shared<Held>(&gone);
    bool goneAtDelivery = false;
    bool delivered = false;
    ASSERT_TRUE(cache->startLoad(
        "ended.skel", [held] { return static_cast<sinewSkeletonData*>(nullptr); },
        [&](sinewSkeletonData*) {
            goneAtDelivery = gone.load();
            delivered = true;
        }));
    held.reset();
    ASSERT_TRUE(pumpUntil([&] { return delivered; }));
    EXPECT_TRUE(goneAtDelivery);
}

TEST_F(SkeletonCacheTest, ManyLoaderThreadsAllFinishWhileTheMainThreadPumps)
{
    pageImage("s1.png", 8, 8);
    pageImage("s2.png", 8, 8);
    writeAtlas("stress.atlas",
               pageText("s1.png") + regionText("a", "false", "0, 0", "1, 1") + "\n" + pageText("s2.png"));
    const int count = 200;
    std::vector<Atlas> atlases(count);
    int delivered = 0;
    const std::string path = dir + "/stress.atlas";
    for (int i = 0; i < count; ++i) {
        Atlas* slot = &atlases[static_cast<size_t>(i)];
        ASSERT_TRUE(cache->startLoad(
            "stress/" + std::to_string(i),
            [path, slot] {
                slot->reset(sinew::snAtlas_createFromFile(path.c_str(), nullptr));
                return static_cast<sinewSkeletonData*>(nullptr);
            },
            [&delivered](sinewSkeletonData*) { ++delivered; }));
    }
    ASSERT_TRUE(pumpUntil([&] { return delivered == count; })) << delivered << " of " << count;
    for (const Atlas& atlas : atlases) {
        ASSERT_NE(atlas, nullptr);
        EXPECT_NE(atlas->pages->next->rendererObject, nullptr);
    }
    EXPECT_EQ(counting->issued["s1.png"], count);
    EXPECT_EQ(cache->getRequestCount(), 0u);
}

// A binary skeleton of one bone "root" at x 10, and an atlas of one page
// (so its loader waits for the main thread before it can finish).
class AsyncRequestTest : public SkeletonCacheTest {
protected:
    void SetUp() override
    {
        SkeletonCacheTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        sinew::test::SkeletonBinaryWriter w;
        w.string("h").string("v").reals({0, 0}).boolean(false).varint(1).bone("root", -1, 10, 0, 0);
        w.varint(0).varint(0).varint(0).varint(0); // slots, ik, transform, paths
        w.varint(0).varint(0).varint(0).varint(0); // default skin, skins, events, animations
        skelBytes = w.bytes;
        file("hero.skel", skelBytes);
        file("other.skel", skelBytes);
        pageImage("hero.png", 8, 8);
        writeAtlas("hero.atlas", pageText("hero.png"));
        skel = dir + "/hero.skel";
        atlasFile = dir + "/hero.atlas";
    }

    struct Delivery {
        int caller;
        sinewSkeletonData* data;
    };
    SkeletonCache::Loaded note(int caller)
    {
        return [this, caller](sinewSkeletonData* data) { deliveries.push_back({caller, data}); };
    }
    void releaseAll()
    {
        for (const Delivery& d : deliveries) {
            SkeletonExtend::releaseSkeletonData(d.data);
        }
        deliveries.clear();
    }

    std::string skel, atlasFile;
    fw::test::Bytes skelBytes;
    std::vector<Delivery> deliveries;
};

TEST_F(AsyncRequestTest, JoinedRequestsGetOneRecordWithTheFirstAtlasAndScaleAndAReferenceEach)
{
    cache->addAsyncRequest(skel, atlasFile, note(1), 2);
    // Joins the load still waiting for its page: its own atlas and scale
    // are not used (the atlas does not even exist).
    cache->addAsyncRequest(skel, dir + "/missing.atlas", note(2), 5);
    EXPECT_EQ(cache->getRequestCount(), 1u);
    ASSERT_TRUE(pumpUntil([&] { return !deliveries.empty(); }));
    ASSERT_EQ(deliveries.size(), 2u); // both in the same frame
    EXPECT_EQ(deliveries[0].caller, 1);
    EXPECT_EQ(deliveries[1].caller, 2);
    sinewSkeletonData* data = deliveries[0].data;
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(deliveries[1].data, data);
    EXPECT_EQ(data->refCount, 2); // the loader's reference was dropped
    EXPECT_FLOAT_EQ(data->skeletonData->bones[0]->x, 20);
    EXPECT_EQ(counting->issued["hero.png"], 1);
    EXPECT_EQ(cache->getRequestCount(), 0u);

    // After delivery the same file loads anew, into a record of its own.
    cache->addAsyncRequest(skel, atlasFile, note(3), 1);
    ASSERT_TRUE(pumpUntil([&] { return deliveries.size() == 3; }));
    ASSERT_NE(deliveries[2].data, nullptr);
    EXPECT_NE(deliveries[2].data, data);
    EXPECT_EQ(deliveries[2].data->refCount, 1);
    releaseAll();
}

TEST_F(AsyncRequestTest, ACallbackAskingForTheFileBeingDeliveredIsAnsweredInTheSamePass)
{
    cache->addAsyncRequest(
        skel, atlasFile,
        [this](sinewSkeletonData* data) {
            deliveries.push_back({1, data});
            cache->addAsyncRequest(skel, atlasFile, note(2), 1);
        },
        1);
    ASSERT_TRUE(pumpUntil([&] { return !deliveries.empty(); }));
    ASSERT_EQ(deliveries.size(), 2u);
    EXPECT_EQ(deliveries[1].caller, 2);
    EXPECT_EQ(deliveries[1].data, deliveries[0].data);
    ASSERT_NE(deliveries[0].data, nullptr);
    EXPECT_EQ(deliveries[0].data->refCount, 2);
    EXPECT_EQ(cache->getRequestCount(), 0u);
    releaseAll();
}

TEST_F(AsyncRequestTest, UnreadableFilesGiveEveryCallbackNull)
{
    file("broken.skel", {0x05, 'h'});
    const struct {
        std::string skeleton, atlas;
    } cases[] = {
        {dir + "/missing.skel", atlasFile},
        {dir + "/broken.skel", atlasFile},
        {skel, dir + "/missing.atlas"},
    };
    for (const auto& c : cases) {
        deliveries.clear();
        cache->addAsyncRequest(c.skeleton, c.atlas, note(1), 1);
        cache->addAsyncRequest(c.skeleton, c.atlas, note(2), 1);
        ASSERT_TRUE(pumpUntil([&] { return deliveries.size() == 2; })) << c.skeleton << " " << c.atlas;
        EXPECT_EQ(deliveries[0].data, nullptr);
        EXPECT_EQ(deliveries[1].data, nullptr);
    }
    EXPECT_EQ(cache->getRequestCount(), 0u);
}

TEST_F(AsyncRequestTest, ALoaderThatDisposesOfAnAtlasLeavesItsTexturesToTheMainThread)
{
    file("broken.skel", {0x05, 'h'});
    writeAtlas("short.atlas", pageText("hero.png") + "\n" + pageText("missing.png"));
    const struct {
        std::string skeleton, atlas;
    } cases[] = {
        {dir + "/missing.skel", atlasFile},
        {dir + "/broken.skel", atlasFile},
        {skel, dir + "/short.atlas"}, // its second page fails the read
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skeleton + " " + c.atlas);
        deliveries.clear();
        std::promise<void> read;
        std::future<void> readDone = read.get_future();
        std::promise<void> proceed;
        std::shared_future<void> go = proceed.get_future().share();
        ASSERT_TRUE(cache->startLoad(
            c.skeleton,
            [&read, go, c] {
                sinewSkeletonData* data = SkeletonExtend::createSkeletonData(c.skeleton, c.atlas, false, 1);
                read.set_value();
                go.wait();
                return data;
            },
            note(1)));
        ASSERT_TRUE(pumpUntil([&] { return readDone.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        // The page's texture has been handed back, not released by the loader.
        fw::Texture2D* texture = counting->getTextureForKey(dir + "/hero.png");
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getReferenceCount(), 2u);
        proceed.set_value();
        ASSERT_TRUE(pumpUntil([&] { return !deliveries.empty(); }));
        EXPECT_EQ(deliveries[0].data, nullptr);
        EXPECT_EQ(texture->getReferenceCount(), 1u) << "released with the delivery";
    }
}

TEST_F(AsyncRequestTest, FailingAndGoodLoadsOfOnePictureRunSideBySide)
{
    const int pairs = 8;
    for (int i = 0; i < pairs; ++i) {
        file("good" + std::to_string(i) + ".skel", skelBytes);
        cache->addAsyncRequest(dir + "/missing" + std::to_string(i) + ".skel", atlasFile, note(0), 1);
        cache->addAsyncRequest(dir + "/good" + std::to_string(i) + ".skel", atlasFile, note(1), 1);
    }
    ASSERT_TRUE(pumpUntil([&] { return deliveries.size() == 2 * pairs; }));
    for (const Delivery& d : deliveries) {
        EXPECT_EQ(d.data != nullptr, d.caller == 1);
    }
    releaseAll();
    fw::Texture2D* texture = counting->getTextureForKey(dir + "/hero.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getReferenceCount(), 1u) << "only the texture cache's";
}

TEST_F(AsyncRequestTest, DifferentFilesLoadOnThreadsOfTheirOwn)
{
    cache->addAsyncRequest(skel, atlasFile, note(1), 1);
    cache->addAsyncRequest(dir + "/other.skel", atlasFile, note(2), 1);
    EXPECT_EQ(cache->getRequestCount(), 2u);
    ASSERT_TRUE(pumpUntil([&] { return deliveries.size() == 2; }));
    ASSERT_NE(deliveries[0].data, nullptr);
    ASSERT_NE(deliveries[1].data, nullptr);
    EXPECT_NE(deliveries[0].data, deliveries[1].data);
    releaseAll();
}

TEST_F(AsyncRequestTest, AnEmptyCallbackIsSkippedAndTakesNoReference)
{
    cache->addAsyncRequest(skel, atlasFile, SkeletonCache::Loaded(), 1);
    cache->addAsyncRequest(skel, atlasFile, note(1), 1);
    ASSERT_TRUE(pumpUntil([&] { return !deliveries.empty(); }));
    ASSERT_NE(deliveries[0].data, nullptr);
    EXPECT_EQ(deliveries[0].data->refCount, 1) << "only the one caller's";
    releaseAll();
    fw::Texture2D* texture = counting->getTextureForKey(dir + "/hero.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getReferenceCount(), 1u) << "the record went, and its atlas with it";
}

// How many loads of each kind wait: good files, a missing skeleton file, and
// an atlas whose second page is missing. All wait for the first page.
struct Loads {
    const char* name;
    int good, missingSkeleton, missingSecondPage;
};

void PrintTo(const Loads& loads, std::ostream* out)
{
    *out << loads.name;
}

const Loads kLoads[] = {
    {"OneLoadWaits", 1, 0, 0},
    {"ManyLoadsWait", 6, 6, 6},
};

// Loads of every kind, each asked for with its own caller number.
class LoadKindsTest : public AsyncRequestTest {
protected:
    void SetUp() override
    {
        AsyncRequestTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        writeAtlas("short.atlas", pageText("hero.png") + "\n" + pageText("missing.png"));
    }

    std::string pagePath() const { return dir + "/hero.png"; }

    struct Load {
        std::string skeleton, atlas;
        bool good;
    };
    std::vector<Load> loadsOf(const Loads& kinds)
    {
        std::vector<Load> loads;
        for (int i = 0; i < kinds.good; ++i) {
            loads.push_back({file("good" + std::to_string(i) + ".skel", skelBytes), atlasFile, true});
        }
        for (int i = 0; i < kinds.missingSkeleton; ++i) {
            loads.push_back({dir + "/none" + std::to_string(i) + ".skel", atlasFile, false});
        }
        for (int i = 0; i < kinds.missingSecondPage; ++i) {
            loads.push_back({file("short" + std::to_string(i) + ".skel", skelBytes), dir + "/short.atlas", false});
        }
        return loads;
    }
    // Asks for every load, each with its own caller number (its index).
    void askFor(const std::vector<Load>& loads)
    {
        for (size_t i = 0; i < loads.size(); ++i) {
            cache->addAsyncRequest(loads[i].skeleton, loads[i].atlas, note(static_cast<int>(i)), 1);
        }
    }
    // Each load's caller answered once, with a record exactly when it is good.
    void expectEachAnsweredOnce(const std::vector<Load>& loads, size_t from)
    {
        std::vector<int> answers(loads.size(), 0);
        for (size_t d = from; d < deliveries.size(); ++d) {
            const Delivery& delivery = deliveries[d];
            ++answers[static_cast<size_t>(delivery.caller)];
            const Load& load = loads[static_cast<size_t>(delivery.caller)];
            EXPECT_EQ(delivery.data != nullptr, load.good) << load.skeleton << " with " << load.atlas;
            if (delivery.data) {
                EXPECT_EQ(delivery.data->refCount, 1);
                EXPECT_FLOAT_EQ(delivery.data->skeletonData->bones[0]->x, 10);
            }
        }
        EXPECT_EQ(answers, std::vector<int>(loads.size(), 1));
    }
};

// What a script may tell the texture cache while skeleton loads wait for
// their pages, and whether the texture cache then stopped before reading
// the pages (so that each is asked for twice).
struct Disturbance {
    const char* name;
    void (*apply)(class DisturbedLoadTest& test);
    bool stopsBeforeReading;
};

void PrintTo(const Disturbance& disturbance, std::ostream* out)
{
    *out << disturbance.name;
}

class DisturbedLoadTest : public LoadKindsTest, public ::testing::WithParamInterface<std::tuple<Disturbance, Loads>> {
public:
    void SetUp() override
    {
        LoadKindsTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        gate = fw::test::LoaderGate::install(dir, dir + "/gate.png");
        pageImage("gate.png", 1, 1);
    }
    void TearDown() override
    {
        if (gate) {
            gate->open();
        }
        LoadKindsTest::TearDown();
    }

    fw::TextureCache* textureCache() { return counting; }
    using LoadKindsTest::pagePath;
    // The director restarted: its texture cache is released and a new one
    // takes its place.
    void replaceTextureCache()
    {
        for (const auto& entry : counting->issued) {
            earlierIssues[entry.first] += entry.second;
        }
        auto* old = counting;
        counting = new CountingTextureCache();
        cacheDirector.textureCache = counting;
        old->release();
    }

protected:
    int pagesAsked(const std::string& image) { return earlierIssues[image] + counting->issued[image]; }

    fw::test::LoaderGate* gate = nullptr;
    std::map<std::string, int> earlierIssues;
};

const Disturbance kDisturbances[] = {
    {"UnbindImageAsyncOfThePage", [](DisturbedLoadTest& t) { t.textureCache()->unbindImageAsync(t.pagePath()); },
     false},
    {"UnbindAllImageAsync", [](DisturbedLoadTest& t) { t.textureCache()->unbindAllImageAsync(); }, false},
    // The notice of the unread pages opens the gate, so the loader can end.
    {"WaitForQuit", [](DisturbedLoadTest& t) { t.textureCache()->waitForQuit(); }, true},
    {"TextureCacheReplaced", [](DisturbedLoadTest& t) { t.replaceTextureCache(); }, true},
};

TEST_P(DisturbedLoadTest, EveryLoadIsDeliveredAndTheSameFilesAreAnsweredAgain)
{
    const Disturbance& disturbance = std::get<0>(GetParam());
    const Loads& kinds = std::get<1>(GetParam());
    const std::vector<Load> loads = loadsOf(kinds);
    const int count = static_cast<int>(loads.size());

    // The texture cache's loader is held on another picture, so every page
    // request is still queued when the texture cache is told.
    counting->addImageAsync(dir + "/gate.png", nullptr);
    ASSERT_TRUE(gate->waitUntilHeld());
    askFor(loads);
    ASSERT_TRUE(pumpUntil([&] { return pagesAsked("hero.png") == count; }));
    disturbance.apply(*this);
    gate->open();
    ASSERT_TRUE(pumpUntil([&] { return static_cast<int>(deliveries.size()) == count; })) << deliveries.size();
    expectEachAnsweredOnce(loads, 0);
    EXPECT_EQ(pagesAsked("hero.png"), disturbance.stopsBeforeReading ? 2 * count : count);
    EXPECT_EQ(cache->getRequestCount(), 0u);
    fw::Texture2D* page = counting->getTextureForKey(dir + "/hero.png");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getReferenceCount(), 1u + static_cast<unsigned>(kinds.good)) << "the cache's and each record's";

    // Asked again, every file is answered as before.
    askFor(loads);
    ASSERT_TRUE(pumpUntil([&] { return static_cast<int>(deliveries.size()) == 2 * count; })) << deliveries.size();
    expectEachAnsweredOnce(loads, static_cast<size_t>(count));
    EXPECT_EQ(cache->getRequestCount(), 0u);
    EXPECT_EQ(page->getReferenceCount(), 1u + 2u * static_cast<unsigned>(kinds.good));

    releaseAll();
    EXPECT_EQ(page->getReferenceCount(), 1u) << "only the texture cache's";
}

INSTANTIATE_TEST_SUITE_P(Disturbances, DisturbedLoadTest,
                         ::testing::Combine(::testing::ValuesIn(kDisturbances), ::testing::ValuesIn(kLoads)),
                         [](const ::testing::TestParamInfo<DisturbedLoadTest::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "While" + std::get<1>(info.param).name;
                         });

// The engine's director, whose reset (a restart, or its end) unschedules
// everything, destroys the file reader and releases the texture cache. Only
// its frames run the cache's update here.
class DirectorResetTest : public LoadKindsTest {
public:
    void restart()
    {
        director->restart();
        director->mainLoop();
    }
    void endAndMakeANewDirector()
    {
        fw::test::purgeDirector();
        director = fw::Director::getInstance();
        // The end took the GL facts with the configuration; a game's new
        // director gathers them again when it is given its view.
        fw::Configuration::getInstance()->gatherGPUInfo();
    }

protected:
    void SetUp() override
    {
        LoadKindsTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        director = fw::Director::getInstance();
    }
    void TearDown() override
    {
        if (director) {
            fw::test::purgeDirector();
        }
        LoadKindsTest::TearDown();
    }

    template <class Done>
    bool framesUntil(Done done)
    {
        return runUntil(done, [this] { director->mainLoop(); });
    }

    fw::Director* director = nullptr;
};

class RestartWhileLoadsWaitTest : public DirectorResetTest, public ::testing::WithParamInterface<Loads> {};

TEST_P(RestartWhileLoadsWaitTest, EveryLoadIsDeliveredAndTheSameFilesAreAnsweredAgain)
{
    const Loads& kinds = GetParam();
    const std::vector<Load> loads = loadsOf(kinds);
    const int count = static_cast<int>(loads.size());

    // Without the director's frames the texture cache reads every page but
    // delivers none: the restart releases it with every page unanswered.
    // (The gate only counts reads here; the reset deletes it.)
    fw::test::LoaderGate* gate = fw::test::LoaderGate::install(dir, "");
    askFor(loads);
    ASSERT_TRUE(
        runUntil([&] { return gate->reads(pagePath()) == static_cast<size_t>(count); }, [this] { cache->update(0); }));
    restart();
    ASSERT_TRUE(framesUntil([&] { return static_cast<int>(deliveries.size()) == count; })) << deliveries.size();
    expectEachAnsweredOnce(loads, 0);
    EXPECT_EQ(cache->getRequestCount(), 0u);
    fw::Texture2D* page = director->getTextureCache()->getTextureForKey(pagePath());
    ASSERT_NE(page, nullptr) << "asked again of the new texture cache";
    EXPECT_EQ(page->getReferenceCount(), 1u + static_cast<unsigned>(kinds.good)) << "the cache's and each record's";

    // Asked again, every file is answered as before.
    askFor(loads);
    ASSERT_TRUE(framesUntil([&] { return static_cast<int>(deliveries.size()) == 2 * count; })) << deliveries.size();
    expectEachAnsweredOnce(loads, static_cast<size_t>(count));
    EXPECT_EQ(cache->getRequestCount(), 0u);
    EXPECT_EQ(page->getReferenceCount(), 1u + 2u * static_cast<unsigned>(kinds.good));

    releaseAll();
    EXPECT_EQ(page->getReferenceCount(), 1u) << "only the texture cache's";
}

INSTANTIATE_TEST_SUITE_P(Restart, RestartWhileLoadsWaitTest, ::testing::ValuesIn(kLoads),
                         [](const ::testing::TestParamInfo<Loads>& info) { return std::string(info.param.name); });

struct Reset {
    const char* name;
    void (*apply)(DirectorResetTest& test);
};

void PrintTo(const Reset& reset, std::ostream* out)
{
    *out << reset.name;
}

class LoadAfterResetTest : public DirectorResetTest, public ::testing::WithParamInterface<Reset> {};

// One load is in flight across the reset (in whatever step it has reached),
// and one is asked for after it; the director then in place delivers both.
TEST_P(LoadAfterResetTest, LoadsInFlightAndAskedAfterAreDeliveredByTheDirectorThen)
{
    cache->addAsyncRequest(skel, atlasFile, note(1), 1);
    GetParam().apply(*this);
    cache->addAsyncRequest(dir + "/other.skel", atlasFile, note(2), 1);
    ASSERT_TRUE(framesUntil([&] { return deliveries.size() == 2; })) << deliveries.size();
    for (const Delivery& delivery : deliveries) {
        EXPECT_NE(delivery.data, nullptr) << delivery.caller;
    }
    EXPECT_EQ(cache->getRequestCount(), 0u);
    releaseAll();
}

INSTANTIATE_TEST_SUITE_P(Resets, LoadAfterResetTest,
                         ::testing::Values(Reset{"Restart", [](DirectorResetTest& t) { t.restart(); }},
                                           Reset{"EndThenANewDirector",
                                                 [](DirectorResetTest& t) { t.endAndMakeANewDirector(); }}),
                         [](const ::testing::TestParamInfo<Reset>& info) { return std::string(info.param.name); });

// The loader is held inside the read of its atlas file when the restart
// begins; the reset's notice that it waits opens the gate.
TEST_F(DirectorResetTest, ARestartWaitsForALoaderStillReadingItsFiles)
{
    fw::test::LoaderGate* gate = fw::test::LoaderGate::install(dir, atlasFile, "the director's reset waits for");
    const int cutOff = fw::test::LoaderGate::readersCutOff();
    cache->addAsyncRequest(skel, atlasFile, note(1), 1);
    ASSERT_TRUE(gate->waitUntilHeld());
    restart(); // deletes the gate with the file reader
    EXPECT_EQ(fw::test::LoaderGate::readersCutOff(), cutOff) << "the file reader was deleted under a loader";
    ASSERT_TRUE(framesUntil([&] { return !deliveries.empty(); }));
    EXPECT_NE(deliveries[0].data, nullptr);
    releaseAll();
}

} // namespace

} // namespace skeletoncache_skeleton_cache_test
