/*
 * Drives the frame driver by hand and checks which refreshes turn into frames. The fixture takes
 * the shared driver and gives it a callback that counts frames; tests then call tick or runLoop
 * and compare the results with that count. Teardown destroys the driver, so interval, running
 * state and callback do not leak into the next test. A test that destroys the driver itself must
 * fetch the instance again, because the fixture's pointer is then stale.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "HostTestSupport.h"
#include "platform/linux-host/FrameDriver.h"
#include "platform/linux-host/SurfaceView.h"

using namespace fw::host;

namespace {

class FrameDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        driver = FrameDriver::getInstance();
        ASSERT_NE(driver, nullptr);
        // The callback holds the fixture's address; TearDown destroys the driver while the fixture
        // still exists.
        driver->setFrameCallback([this] { ++frames; });
    }
    void TearDown() override { FrameDriver::destroy(); }

    // Which of n refreshes ran a frame.
    std::vector<bool> refreshes(int n)
    {
        std::vector<bool> ran;
        for (int i = 0; i < n; ++i) {
            // Asks for the instance on each pass instead of using the stored pointer, which does
            // not survive a destroy.
            ran.push_back(FrameDriver::getInstance()->tick());
        }
        return ran;
    }

    FrameDriver* driver = nullptr;
    int frames = 0;
};

TEST_F(FrameDriverTest, AnimationIntervalGivesWholeRefreshesAndStartsTheLoop)
{
    struct Case {
        double seconds;
        int interval;
    };
    // The rows follow a base of 60 refreshes a second, cut to a whole number: 0.25 * 60 = 15,
    // while 60 / 120 = 0.5 becomes 0. Negative and NaN input give 0, and values too large for an
    // int stop at its maximum.
    const Case cases[] = {
        {1.0 / 60, 1},
        {1.0 / 30, 2},
        {0.25, 15},
        // As the application passes them: single precision.
        {1.0f / 60, 1},
        {1.0f / 30, 2},
        {0.25f, 15},
        {1.0 / 120, 0},
        // Script input that makes no interval.
        {-1.0, 0},
        {std::nan(""), 0},
        {INFINITY, std::numeric_limits<int>::max()},
        {1e300, std::numeric_limits<int>::max()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        // Stopped first, so the running check below proves that setAnimationInterval starts the
        // loop by itself.
        driver->stopMainLoop();
        driver->setAnimationInterval(c.seconds);
        EXPECT_EQ(driver->getInterval(), c.interval);
        EXPECT_TRUE(driver->isMainLoopRunning());
    }
}

TEST_F(FrameDriverTest, FramesRunEveryIntervalRefreshes)
{
    EXPECT_EQ(refreshes(3), (std::vector<bool>{false, false, false})) << "no loop before it is started";

    driver->setAnimationInterval(1.0 / 60);
    EXPECT_EQ(refreshes(3), (std::vector<bool>{true, true, true}));

    driver->setAnimationInterval(1.0 / 30);
    // With an interval of 2 the frame falls on the second refresh of each pair, not on the first.
    EXPECT_EQ(refreshes(4), (std::vector<bool>{false, true, false, true}));

    driver->setAnimationInterval(0.25);
    std::vector<bool> fifteen(15, false);
    fifteen.back() = true;
    EXPECT_EQ(refreshes(15), fifteen);

    // Below one refresh a frame still runs on every refresh.
    driver->setAnimationInterval(1.0 / 120);
    EXPECT_EQ(refreshes(2), (std::vector<bool>{true, true}));
    // Three frames at interval 1, two at 2, one at 15 and two at 0.
    EXPECT_EQ(frames, 3 + 2 + 1 + 2);
}

TEST_F(FrameDriverTest, RebuildingTheLoopRestartsItsCount)
{
    driver->setAnimationInterval(1.0 / 30);
    // This refresh is the first of two. Setting the interval again drops that count, so the next
    // pair starts over; a kept count would give true, then false.
    EXPECT_FALSE(driver->tick());
    driver->setAnimationInterval(1.0 / 30);
    EXPECT_EQ(refreshes(2), (std::vector<bool>{false, true}));

    // setInterval changes the reported value at once, but the running loop goes on counting in
    // twos until startMainLoop rebuilds it with 3.
    driver->setInterval(3);
    EXPECT_EQ(driver->getInterval(), 3);
    EXPECT_EQ(refreshes(2), (std::vector<bool>{false, true})) << "a new interval waits for the next start";
    driver->startMainLoop();
    EXPECT_EQ(refreshes(3), (std::vector<bool>{false, false, true}));
}

TEST_F(FrameDriverTest, StoppedLoopIgnoresRefreshes)
{
    driver->startMainLoop();
    driver->stopMainLoop();
    EXPECT_FALSE(driver->isMainLoopRunning());
    EXPECT_EQ(refreshes(2), (std::vector<bool>{false, false}));
    EXPECT_EQ(frames, 0);
}

TEST_F(FrameDriverTest, InactiveAppGetsRefreshesButNoFrames)
{
    driver->startMainLoop();
    EXPECT_TRUE(driver->isAppActive());
    driver->appDidBecomeInactive();
    EXPECT_EQ(refreshes(4), (std::vector<bool>(4, false)));
    EXPECT_EQ(frames, 0);

    // The static notice must reach the same driver that the test made inactive directly.
    FrameDriver::notifyActiveChanged(true);
    EXPECT_TRUE(driver->isAppActive());
    EXPECT_EQ(refreshes(2), (std::vector<bool>{true, true}));
    EXPECT_EQ(frames, 2);
}

TEST_F(FrameDriverTest, InactiveRefreshesStillCountTowardsTheInterval)
{
    driver->setAnimationInterval(1.0 / 30);
    driver->appDidBecomeInactive();
    // The refused refresh still counts as the first of two, so the first one after reactivation is
    // the second and runs a frame.
    EXPECT_FALSE(driver->tick());
    driver->appDidBecomeActive();
    EXPECT_TRUE(driver->tick());
}

TEST_F(FrameDriverTest, MakesTheSurfaceContextCurrentBeforeEachFrame)
{
    FW_REQUIRE_GL();
    SurfaceConfig config;
    config.width = 8;
    config.height = 8;
    auto drawn = SurfaceView::create(config);
    auto other = SurfaceView::create(config);
    ASSERT_NE(drawn, nullptr);
    ASSERT_NE(other, nullptr);
    // The view made last holds the current context, so the first tick has to switch to the drawn
    // one.
    ASSERT_TRUE(other->isContextCurrent());

    std::vector<bool> currentInFrame;
    driver->setSurfaceView(drawn.get());
    driver->setFrameCallback([&] { currentInFrame.push_back(drawn->isContextCurrent()); });
    driver->startMainLoop();
    EXPECT_TRUE(driver->tick());
    // Takes the context away again, to show that the switch happens on each frame and not only at
    // the start.
    other->makeCurrent();
    EXPECT_TRUE(driver->tick());
    EXPECT_EQ(currentInFrame, (std::vector<bool>{true, true}));

    // A surface that goes away is forgotten by the driver.
    driver->setFrameCallback([] {});
    // The callback that used this view was replaced just above; it would otherwise touch a null
    // pointer in the tick below.
    drawn.reset();
    EXPECT_EQ(driver->getSurfaceView(), nullptr);
    EXPECT_TRUE(driver->tick());
}

TEST_F(FrameDriverTest, DestroyStopsTheLoopAndAFreshDriverStartsIdle)
{
    driver->setAnimationInterval(1.0 / 30);
    FrameDriver::destroy();
    FrameDriver* fresh = FrameDriver::getInstance();
    EXPECT_FALSE(fresh->isMainLoopRunning());
    // The interval of 2 set before does not carry over: a fresh driver reports 1.
    EXPECT_EQ(fresh->getInterval(), 1);
    EXPECT_FALSE(fresh->tick());
}

TEST_F(FrameDriverTest, DestroyFromInsideAFrameIsSafe)
{
    // The director's purge ends the GL view, which destroys the driver, from
    // within the frame the driver is running.
    driver->setFrameCallback([this] {
        ++frames;
        FrameDriver::destroy();
    });
    driver->startMainLoop();
    EXPECT_TRUE(driver->tick());
    EXPECT_EQ(frames, 1);
    // getInstance makes a new driver here, and that one has no running loop.
    EXPECT_FALSE(FrameDriver::getInstance()->tick());
}

TEST_F(FrameDriverTest, RunLoopStopsAtTheFrameLimitOrWhenTheLoopEnds)
{
    driver->startMainLoop();
    EXPECT_EQ(driver->runLoop(3), 3);
    EXPECT_EQ(frames, 3);

    // Ticks keep coming while inactive; only the frames are counted.
    driver->setFrameCallback([this] {
        // The count already stands at 3, so the loop stops after two more frames, and runLoop
        // returns only the frames of its own call.
        if (++frames == 5) {
            FrameDriver::getInstance()->stopMainLoop();
        }
    });
    EXPECT_EQ(driver->runLoop(), 2);

    EXPECT_EQ(driver->runLoop(), 0) << "a stopped loop returns at once";

    driver->startMainLoop();
    driver->setFrameCallback([] { FrameDriver::destroy(); });
    // The frame that destroys the driver is still counted, so runLoop must return its result
    // without relying on the driver being alive.
    EXPECT_EQ(driver->runLoop(), 1);
}

TEST_F(FrameDriverTest, RunLoopEndsOnRequestQuit)
{
    driver->setAnimationInterval(1.0 / 60);
    driver->setFrameCallback([this] {
        // Quitting is asked for from inside the second frame; that frame is completed and counted.
        if (++frames == 2) {
            FrameDriver::getInstance()->requestQuit();
        }
    });
    EXPECT_EQ(driver->runLoop(), 2);
}

} // namespace
