// Purging and restarting the director, its start-up configuration, and the
// low-memory purge.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "2d/Action.h"
#include "2d/ActionManager.h"
#include "2d/Node.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "DirectorTestSupport.h"
#include "FakeScriptEngine.h"
#include "base/Configuration.h"
#include "base/Console.h"
#include "base/EventListenerCustom.h"
#include "base/Scheduler.h"
#include "base/Value.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace fw::test {
namespace {

// An action that never ends and counts its steps.
class CountingAction : public Action {
public:
    static CountingAction* create()
    {
        auto* action = new (std::nothrow) CountingAction();
        // The pool's reference goes when a frame empties it, so from then on the action lives only
        // as long as an action manager holds it.
        action->autorelease();
        return action;
    }
    void step(float) override { ++steps; }
    bool isDone() const override { return false; }
    int steps = 0;
};

class LifecycleTest : public DirectorTest {};

TEST_F(LifecycleTest, EndPurgesAtTheNextLoopAndTearsTheEngineDown)
{
    // The scene writes through a pointer to this local, so it must have made its last call before
    // the test returns.
    Log calls;
    director->runWithScene(RecordingScene::create("A", &calls));
    frame();

    // Watch the services past the director's end.
    Scheduler* scheduler = director->getScheduler();
    EventDispatcher* dispatcher = director->getEventDispatcher();
    // Without these two references the services could be destroyed along with the director, and
    // the checks after its end would read freed objects.
    scheduler->retain();
    dispatcher->retain();
    int ticks = 0;
    scheduler->schedulePerFrame([&](float) { ++ticks; }, this, 0, false);
    bool resetSeen = false;
    // Proves an order: the reset event has to go out while this listener is still registered,
    // although the same teardown removes it.
    dispatcher->addCustomEventListener(Director::EVENT_RESET, [&](EventCustom*) { resetSeen = true; });
    dispatcher->addCustomEventListener("custom", [](EventCustom*) {});
    dispatcher->addCustomEventListener("event_come_to_foreground", [](EventCustom*) {});

    // A recognisable path that a surviving FileUtils instance would still list after the teardown.
    FileUtils::getInstance()->setSearchPaths({"/h8-marker/"});

    director->end();
    EXPECT_EQ(Director::getInstance(), director) << "nothing happens before the next loop";
    // Discards the enter calls and ticks of the running frame, so that what follows is only the
    // work of the teardown.
    calls.clear();
    ticks = 0;
    director->mainLoop();

    EXPECT_TRUE(resetSeen) << "dispatched before the listeners are removed";
    // Stepped by hand because no director drives this scheduler any more; a callback that was
    // still scheduled would make ticks 1.
    scheduler->update(0.1f);
    EXPECT_EQ(ticks, 0) << "everything was unscheduled";
    EXPECT_FALSE(dispatcher->hasEventListener("custom"));
    EXPECT_FALSE(dispatcher->hasEventListener(Director::EVENT_RESET));
    EXPECT_TRUE(dispatcher->hasEventListener("event_come_to_foreground")) << "internal listeners survive";
    // The comparison is exact: the scene leaves without an onExitTransitionDidStart call, and
    // onExit comes before cleanup.
    EXPECT_EQ(calls, (Log{"A:onExit", "A:cleanup"}));

    // The file utilities were destroyed: a new one has the default paths.
    for (const std::string& path : FileUtils::getInstance()->getSearchPaths()) {
        EXPECT_EQ(path.find("h8-marker"), std::string::npos);
    }
    // A new director may land at the old address, so its freshness is judged by its state, no
    // scene and no frames, and not by comparing pointers.
    Director* fresh = Director::getInstance();
    EXPECT_EQ(fresh->getRunningScene(), nullptr);
    EXPECT_EQ(fresh->getTotalFrames(), 0u);
    EXPECT_NE(fresh->getScheduler(), nullptr);
    // The fixture's field still points at the ended director and has to be replaced before
    // anything uses it.
    director = fresh;
    director->getEventDispatcher()->setEnabled(true);

    scheduler->release();
    dispatcher->release();
}

TEST_F(LifecycleTest, RestartRebuildsCacheAndActionScheduleAndTellsTheScript)
{
    FakeScriptEngine* engine = FakeScriptEngine::install();
    director->runWithScene(Scene::create());
    frame();
    Node* node = Node::create();
    // The node belongs to no scene, so without this reference the next frame would free it along
    // with the pool.
    node->retain();

    director->restart();
    // restart() only asks for the restart; this pass through the main loop carries it out.
    frame(0.1);
    EXPECT_EQ(director->getRunningScene(), nullptr) << "runs again with no scene";
    EXPECT_TRUE(director->isValid());
    ASSERT_NE(director->getTextureCache(), nullptr);
    // back() on an empty vector is undefined, so the test must stop here if the script engine was
    // told nothing.
    ASSERT_FALSE(engine->events.empty());
    EXPECT_EQ(engine->events.back().kind, kRestartGame);

    CountingAction* action = CountingAction::create();
    director->getActionManager()->addAction(action, node, false);
    frame(0.1);
    frame(0.1);
    EXPECT_EQ(action->steps, 2) << "the action manager is scheduled again";
    director->getActionManager()->removeAllActionsFromTarget(node);
    node->release();
}

class GLLifecycleTest : public GLDirectorTest {};

TEST_F(GLLifecycleTest, PurgeEndsTheView)
{
    // The counter is static and adds up over every view in the process, so only the difference
    // counts. Being static, it can also be read after the view itself is gone.
    const int endsBefore = TestGLView::endCalls();
    director->runWithScene(Scene::create());
    frame();
    purgeDirector();
    EXPECT_EQ(TestGLView::endCalls(), endsBefore + 1);
    EXPECT_EQ(Director::getInstance()->getOpenGLView(), nullptr);
    // From here on the view field points at a view that has ended, so it must not be used.
    director = Director::getInstance();
}

// A low-memory purge drops the sprite frames only the cache holds, then the
// textures nothing holds any more, so a sheet whose frames all went frees
// its texture in the same purge.
TEST_F(GLLifecycleTest, PurgeCachedDataDropsUnusedFramesThenTheirTextures)
{
    // Four bytes for each of 16 x 16 pixels, 1024 in all, matching the size given to
    // initWithRawData().
    std::vector<unsigned char> pixels(16 * 16 * 4, 200);
    auto* image = new Image();
    ASSERT_TRUE(image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 16, 16, 8));
    Texture2D* sheet = director->getTextureCache()->addImage(image, "sheet");
    image->release();
    ASSERT_NE(sheet, nullptr);
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFrame(SpriteFrame::createWithTexture(sheet, Rect(0, 0, 8, 8)), "used");
    frames->addSpriteFrame(SpriteFrame::createWithTexture(sheet, Rect(8, 0, 8, 8)), "unused");
    // The new frames are still referenced by the pool. Emptying it leaves the cache as their only
    // holder; otherwise the purge would take both for frames in use.
    PoolManager::getInstance()->getCurrentPool()->clear();
    SpriteFrame* used = frames->getSpriteFrameByName("used");
    // This outside reference is the one thing that sets "used" apart from "unused" in the first
    // purge.
    used->retain();

    director->purgeCachedData();
    EXPECT_EQ(frames->getSpriteFrameByName("unused"), nullptr);
    EXPECT_EQ(frames->getSpriteFrameByName("used"), used);
    EXPECT_EQ(director->getTextureCache()->getTextureForKey("sheet"), sheet) << "a kept frame holds it";

    used->release();
    // After this purge the used pointer may dangle, so the checks below look up by name and do not
    // touch it.
    director->purgeCachedData();
    EXPECT_EQ(frames->getSpriteFrameByName("used"), nullptr);
    EXPECT_EQ(director->getTextureCache()->getTextureForKey("sheet"), nullptr);
}

// One configuration entry and the complete state expected from a director started with it, so a
// setting that disturbs an unrelated one is caught as well.
struct ConfigCase {
    const char* key;
    Value value;
    Director::Projection projection;
    PixelFormat alphaFormat;
    float interval;
};

class ConfigurationTest : public DirectorTest, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(ConfigurationTest, ReadAtStart)
{
    const ConfigCase& c = GetParam();
    purgeDirector(); // the director's end destroys the configuration too
    // This default is shared by the whole process and outlives the director. Resetting it keeps
    // one case from leaking into the next, and the rgb565 case expects exactly this AUTO to be
    // left in place.
    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::AUTO);
    // Has to sit between the purge, which destroys the old configuration, and getInstance(), whose
    // start-up reads the new one.
    Configuration::getInstance()->setValue(c.key, c.value);
    director = Director::getInstance();
    EXPECT_EQ(director->getProjection(), c.projection);
    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), c.alphaFormat);
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), c.interval);
}

// Each row sets one key, and the columns that key does not affect carry the usual start-up
// results: _3D, RGBA8888 and 1/60 of a second.
INSTANTIATE_TEST_SUITE_P(
    Keys, ConfigurationTest,
    ::testing::Values(
        ConfigCase{"fw.fps", Value(60), Director::Projection::_3D, PixelFormat::RGBA8888, 1.0f / 60},
        ConfigCase{"fw.fps", Value(30), Director::Projection::_3D, PixelFormat::RGBA8888, 1.0f / 30},
        ConfigCase{"fw.gl.projection", Value("2d"), Director::Projection::_2D, PixelFormat::RGBA8888, 1.0f / 60},
        ConfigCase{"fw.gl.projection", Value("3d"), Director::Projection::_3D, PixelFormat::RGBA8888, 1.0f / 60},
        ConfigCase{"fw.gl.projection", Value("custom"), Director::Projection::CUSTOM, PixelFormat::RGBA8888, 1.0f / 60},
        ConfigCase{"fw.gl.projection", Value("3D"), Director::Projection::_3D, PixelFormat::RGBA8888, 1.0f / 60},
        ConfigCase{"fw.texture.pixel_format_for_png", Value("rgba4444"), Director::Projection::_3D,
                   PixelFormat::RGBA4444, 1.0f / 60},
        ConfigCase{"fw.texture.pixel_format_for_png", Value("rgba5551"), Director::Projection::_3D, PixelFormat::RGB5A1,
                   1.0f / 60},
        ConfigCase{"fw.texture.pixel_format_for_png", Value("rgb565"), Director::Projection::_3D, PixelFormat::AUTO,
                   1.0f / 60}));

TEST_F(LifecycleTest, DisplayStatsComesFromConfiguration)
{
    purgeDirector();
    // Set after the purge and before the next getInstance(), for the same reason as in
    // ConfigurationTest.
    Configuration::getInstance()->setValue("fw.display_fps", Value(true));
    director = Director::getInstance();
    EXPECT_TRUE(director->isDisplayStats());
}

TEST_F(LifecycleTest, PurgeCachedDataLogsAroundThePurge)
{
    LogCapture capture;
    director->purgeCachedData();
    // Compares the whole capture, so any additional line logged during the purge fails the test as
    // well.
    EXPECT_EQ(LogCapture::lines(), (Log{"purgeCachedData beg\n", "purgeCachedData end\n"}));
}

TEST_F(LifecycleTest, ConsoleReceivesTheLogWhileForwarding)
{
    LogCapture capture;
    Console* console = director->getConsole();
    ASSERT_NE(console, nullptr);
    log("before");
    console->setForwarding(true);
    log("during %d", 1);
    console->setForwarding(false);
    log("after");
    // Only the text logged between the two setForwarding() calls arrives, already formatted:
    // "during %d" with 1 becomes "during 1" plus a newline.
    EXPECT_EQ(console->takeForwardedTexts(), (std::vector<std::string>{"during 1\n"}));
}

} // namespace
} // namespace fw::test
