// Work put off on the main queue: it waits for its time on the queue's clock
// and then runs in the order it falls due, after the work posted for now.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "plat/MainQueue.h"

namespace {

class MainQueueDelay : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::MainQueue::drain();
        plat::MainQueue::setTimeSource([this] { return now; });
    }
    void TearDown() override
    {
        // Nothing of this test may stay for another, endless work included.
        now = std::numeric_limits<double>::infinity();
        plat::MainQueue::drain();
        plat::MainQueue::setTimeSource(nullptr);
    }
    std::function<void()> record(const std::string& name)
    {
        return [this, name] { ran.push_back(name); };
    }

    double now = 100.0;
    std::vector<std::string> ran;
};

TEST_F(MainQueueDelay, WorkRunsAtTheFirstDrainOnceItsTimeHasCome)
{
    plat::MainQueue::postAfter(1.0, record("one second"));
    plat::MainQueue::postAfter(0.5, record("half a second"));
    plat::MainQueue::postAfter(0.5, record("half a second, posted later"));
    plat::MainQueue::post(record("now"));
    EXPECT_EQ(plat::MainQueue::pendingCount(), 4u);

    EXPECT_EQ(plat::MainQueue::drain(), 1u);
    EXPECT_EQ(ran, (std::vector<std::string>{"now"}));
    now += 0.999;
    EXPECT_EQ(plat::MainQueue::drain(), 2u);
    now += 0.001;
    EXPECT_EQ(plat::MainQueue::drain(), 1u);
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "half a second", "half a second, posted later", "one second"}));
    EXPECT_EQ(plat::MainQueue::pendingCount(), 0u);
}

TEST_F(MainQueueDelay, DelaysThatAreNoTimeRunAtTheNextDrainAndEndlessOnesNever)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double endless = std::numeric_limits<double>::infinity();
    plat::MainQueue::postAfter(-5.0, record("negative"));
    plat::MainQueue::postAfter(nan, record("not a number"));
    plat::MainQueue::postAfter(endless, record("endless"));
    plat::MainQueue::postAfter(0.0, nullptr);
    EXPECT_EQ(plat::MainQueue::drain(), 2u);
    EXPECT_EQ(ran, (std::vector<std::string>{"negative", "not a number"}));
    now = 1e12;
    EXPECT_EQ(plat::MainQueue::drain(), 0u);
    EXPECT_EQ(plat::MainQueue::pendingCount(), 1u);
}

TEST_F(MainQueueDelay, WorkPostedByDelayedWorkWaitsForTheNextDrain)
{
    plat::MainQueue::postAfter(1.0, [this] {
        ran.push_back("outer");
        plat::MainQueue::postAfter(0.0, record("inner"));
    });
    now += 1.0;
    EXPECT_EQ(plat::MainQueue::drain(), 1u);
    EXPECT_EQ(plat::MainQueue::drain(), 1u);
    EXPECT_EQ(ran, (std::vector<std::string>{"outer", "inner"}));
}

} // namespace
