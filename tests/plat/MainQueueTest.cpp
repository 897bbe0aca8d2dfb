// Work put off on the main loop, as the engine's main queue sees it: it waits
// for its time on the loop's clock and then runs in the order it falls due,
// after the work posted for now; a drain runs only what was there when it
// began.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "plat/MainLoop.h"
#include "plat/MainQueue.h"

namespace {

using plat::MainLoop;

class MainQueueDelay : public ::testing::Test {
protected:
    void SetUp() override { MainLoop::reset(MainLoop::Clock::Virtual); }
    // Nothing of this test may stay for another, endless work included.
    void TearDown() override { MainLoop::reset(MainLoop::Clock::Real); }
    std::function<void()> record(const std::string& name)
    {
        return [this, name] { ran.push_back(name); };
    }

    std::vector<std::string> ran;
};

TEST_F(MainQueueDelay, WorkRunsOnceItsTimeHasComeAfterTheWorkPostedForNow)
{
    MainLoop::postDelayed(1.0, record("one second"));
    MainLoop::postDelayed(0.5, record("half a second"));
    MainLoop::postDelayed(0.5, record("half a second, posted later"));
    plat::MainQueue::post(record("now"));
    EXPECT_EQ(plat::MainQueue::pendingCount(), 1u);
    EXPECT_EQ(MainLoop::timerCount(), 3u);

    EXPECT_EQ(plat::MainQueue::drain(), 1u);
    EXPECT_EQ(ran, (std::vector<std::string>{"now"}));
    EXPECT_EQ(MainLoop::advance(0.999), 2u);
    EXPECT_EQ(MainLoop::advance(0.001), 1u);
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "half a second", "half a second, posted later", "one second"}));
    EXPECT_EQ(MainLoop::timerCount(), 0u);
}

TEST_F(MainQueueDelay, DelaysThatAreNoTimeRunAtTheNextDrainAndEndlessOnesNever)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double endless = std::numeric_limits<double>::infinity();
    MainLoop::postDelayed(-5.0, record("negative"));
    MainLoop::postDelayed(nan, record("not a number"));
    auto never = MainLoop::postDelayed(endless, record("endless"));
    EXPECT_EQ(MainLoop::postDelayed(0.0, nullptr), nullptr);
    EXPECT_EQ(plat::MainQueue::drain(), 2u);
    EXPECT_EQ(ran, (std::vector<std::string>{"negative", "not a number"}));
    EXPECT_EQ(MainLoop::advance(1e12), 0u);
    EXPECT_EQ(MainLoop::timerCount(), 1u);
    EXPECT_TRUE(never->isValid());
}

TEST_F(MainQueueDelay, WorkPutOffByDelayedWorkWaitsForTheNextDrain)
{
    MainLoop::postDelayed(0.0, [this] {
        ran.push_back("outer");
        MainLoop::postDelayed(0.0, record("inner"));
    });
    EXPECT_EQ(plat::MainQueue::drain(), 1u);
    EXPECT_EQ(plat::MainQueue::drain(), 1u);
    EXPECT_EQ(ran, (std::vector<std::string>{"outer", "inner"}));
}

} // namespace
