// The host's accelerometer: samples fed from any thread arrive on the main
// thread's pass, replays are read strictly and sampled at the interval.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "DeviceTestSupport.h"
#include "ManualClock.h"
#include "plat/MainQueue.h"
#include "platform/ios/FWAccelerometerDispatcher.h"
#include "platform/linux-host/AccelerometerSource.h"
#include "platform/linux-host/FrameDriver.h"

using namespace fw;
using host::AccelerometerSample;
using host::AccelerometerSource;
using plat::MainQueue;

namespace {

class AccelerometerSourceTest : public testing::Test {
protected:
    void SetUp() override { MainQueue::drain(); }
    void TearDown() override
    {
        // The dispatcher goes before the source, and the final drain empties the queue while the
        // vectors captured by start() still exist.
        FWAccelerometerDispatcher::destroySharedAccelerometerDispatcher();
        AccelerometerSource::destroyInstance();
        MainQueue::drain();
    }

    AccelerometerSource* source() { return AccelerometerSource::getInstance(); }

    // Subscribes with a handler that writes to the fixture's two vectors in step, so samples[i]
    // was received on threads[i].
    void start()
    {
        source()->startUpdates([this](const AccelerometerSample& s) {
            samples.push_back(s);
            threads.push_back(std::this_thread::get_id());
        });
    }

    std::vector<AccelerometerSample> samples;
    std::vector<std::thread::id> threads;
};

TEST_F(AccelerometerSourceTest, FedSamplesArriveOnTheMainThreadsNextPass)
{
    start();
    // One thread feeds both samples, so their order is fixed and samples[1] must be the second
    // one.
    std::thread sensor([this] {
        source()->feed({0.1, 0.2, 0.3, 1.5});
        source()->feed({0.4, 0.5, 0.6, 1.6});
    });
    sensor.join();
    EXPECT_TRUE(samples.empty());
    // The count drain returns is one for each fed sample, so the two are queued separately and not
    // merged.
    EXPECT_EQ(MainQueue::drain(), 2u);
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[1].x, 0.4);
    EXPECT_EQ(samples[1].timestamp, 1.6);
    EXPECT_EQ(threads[0], std::this_thread::get_id());
}

TEST_F(AccelerometerSourceTest, TheMainLoopHandsOverQueuedSamplesEvenWhileInactive)
{
    host::FrameDriver* driver = host::FrameDriver::getInstance();
    driver->setInterval(1);
    driver->startMainLoop();
    driver->appDidBecomeInactive();
    // The handler itself asks the loop to quit, so the run ends through the sample being delivered
    // while the app is inactive.
    source()->startUpdates([this, driver](const AccelerometerSample& s) {
        samples.push_back(s);
        driver->requestQuit();
    });
    source()->feed({1, 2, 3, 4});
    EXPECT_EQ(driver->runLoop(), 0);
    EXPECT_EQ(samples.size(), 1u);
    // The fixture does not destroy the driver, so the test does. The handler still holds the
    // driver's pointer, so no sample may be delivered after this.
    host::FrameDriver::destroy();
}

TEST_F(AccelerometerSourceTest, StoppingDropsSamplesAlreadyQueued)
{
    start();
    // One sample is queued before the stop and one is fed after it, and the drain must deliver
    // neither.
    source()->feed({1, 1, 1, 1});
    source()->stopUpdates();
    source()->feed({2, 2, 2, 2});
    MainQueue::drain();
    EXPECT_TRUE(samples.empty());
    // Nor does a restart revive them.
    start();
    source()->stopUpdates();
    start();
    MainQueue::drain();
    EXPECT_TRUE(samples.empty());
    // A sample queued for a source destroyed meanwhile reaches nobody.
    source()->feed({3, 3, 3, 3});
    // Updates are running again at this point, so the sample above is really waiting when its
    // source goes away.
    AccelerometerSource::destroyInstance();
    MainQueue::drain();
    EXPECT_TRUE(samples.empty());
}

TEST_F(AccelerometerSourceTest, IntervalIgnoresValuesThatAreNotPositive)
{
    source()->setUpdateInterval(0.05);
    // The last two are infinity and NaN. Infinity is above zero yet must be refused as well, and
    // NaN compares false with everything, so a plain test for values at or below zero would let
    // both through.
    for (double bad : {0.0, -1.0, 1.0 / 0.0, 0.0 / 0.0}) {
        source()->setUpdateInterval(bad);
    }
    EXPECT_EQ(source()->getUpdateInterval(), 0.05);
}

TEST(AccelerometerReplay, ParsesReadingsAndRejectsMalformedText)
{
    std::vector<AccelerometerSource::Reading> readings;
    std::string error;
    // Puts the tolerated forms into one text: a comment, a blank line, leading spaces, a tab, a
    // CRLF ending, an exponent and a last line without a newline. The time 0.5 appears twice
    // because equal times are allowed and only a decrease is an error.
    const std::string good = "# time x y z\n0 0.1 0.2 -1\n\n  0.5\t0.3 0.4 -1.0\r\n0.5 1e-1 2 3";
    ASSERT_TRUE(AccelerometerSource::parseReplay(good.data(), good.size(), readings, error)) << error;
    ASSERT_EQ(readings.size(), 3u);
    EXPECT_EQ(readings[1].time, 0.5);
    EXPECT_EQ(readings[1].y, 0.4);
    EXPECT_EQ(readings[2].x, 0.1);

    // Each error is a fragment looked up in the full message, so it may leave out the end of it.
    // 1e999 is written as a number but overflows a double, so it counts as not finite. The last
    // text passes its length of 16 because a plain literal would end at the NUL, which sits at
    // index 11.
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "no readings"},
        {"# only a comment\n", "no readings"},
        {"0 1 2\n", "line 1: expected four finite numbers"},
        {"0 1 2 3 4\n", "line 1: unexpected text after z"},
        {"0 1 2 x\n", "line 1: expected four finite numbers"},
        {"0 1 2 nan\n", "line 1: expected four finite numbers"},
        {"0 1 2 1e999\n", "line 1: expected four finite numbers"},
        {"1 0 0 0\n0.5 0 0 0\n", "line 2: times must start at 0 or later and never decrease"},
        {"-1 0 0 0\n", "line 1: times must start at 0"},
        {std::string("0 1 2 3\n0 1\0 2 3\n", 16), "line 2: NUL byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts with one reading so that the size check below shows a failed parse leaving the
        // caller's list as it was.
        std::vector<AccelerometerSource::Reading> kept(1);
        std::string why;
        EXPECT_FALSE(AccelerometerSource::parseReplay(c.text.data(), c.text.size(), kept, why));
        EXPECT_NE(why.find(c.error), std::string::npos) << why;
        EXPECT_EQ(kept.size(), 1u);
    }
}

TEST_F(AccelerometerSourceTest, ReplayIsSampledAtTheIntervalOnEachPass)
{
    // Time moves only through advance(), so the number of samples due on each pass is exact.
    test::ManualClock::Installed clock;
    source()->setUpdateInterval(0.1);
    start();
    // Readings at 0, 0.25 and 0.5 s, each held until the next.
    source()->playReplay({{0.0, 1, 0, 0}, {0.25, 2, 0, 0}, {0.5, 3, 0, 0}});
    MainQueue::drain();
    ASSERT_EQ(samples.size(), 1u); // t = 0
    clock.clock.advance(0.35);
    MainQueue::drain(); // t = 0.1, 0.2, 0.3
    clock.clock.advance(1.0);
    MainQueue::drain(); // t = 0.4, 0.5, then the replay is over
    EXPECT_FALSE(source()->isReplaying());
    std::vector<double> xs;
    std::vector<double> times;
    for (const auto& s : samples) {
        xs.push_back(s.x);
        times.push_back(s.timestamp);
    }
    // The samples at 0, 0.1 and 0.2 fall under the first reading, those at 0.3 and 0.4 under the
    // one from 0.25, and the one at 0.5 takes the last.
    EXPECT_EQ(xs, (std::vector<double>{1, 1, 1, 2, 2, 3}));
    ASSERT_EQ(times.size(), 6u);
    EXPECT_NEAR(times[3], 0.3, 1e-9);
    MainQueue::drain();
    EXPECT_EQ(samples.size(), 6u);
}

TEST_F(AccelerometerSourceTest, ReplayAfterALongStallHandsOverOnlyTheNewestSamples)
{
    test::ManualClock::Installed clock;
    source()->setUpdateInterval(0.01);
    start();
    // The reading at 100 s keeps the replay unfinished at 50 s, so the pass below meets a backlog
    // and not the end.
    source()->playReplay({{0.0, 1, 0, 0}, {100.0, 2, 0, 0}});
    clock.clock.advance(50.0);
    MainQueue::drain();
    // At 0.01 s a stall of 50 s makes about 5000 samples due, yet one pass hands over no more than
    // the cap. The last one lies within an interval of 50 s, so it is the older samples that are
    // dropped.
    EXPECT_EQ(samples.size(), static_cast<size_t>(AccelerometerSource::kMaxSamplesPerPass));
    EXPECT_NEAR(samples.back().timestamp, 50.0, 0.011);
}

TEST_F(AccelerometerSourceTest, ReplayFilesAreReadAndBadOnesReported)
{
    test::ManualClock::Installed clock;
    const std::string path = test::scratchDir() + "/replay.txt";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("0 0.5 0.25 -1\n", f);
    // Closed before loading, since the text may sit in the stream's buffer until then.
    std::fclose(f);
    start();
    std::string error;
    ASSERT_TRUE(source()->loadReplay(path, &error)) << error;
    // The clock has not moved, so only the sample at t = 0 is due.
    MainQueue::drain();
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].y, 0.25);

    EXPECT_FALSE(source()->loadReplay(test::scratchDir() + "/missing.txt", &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

} // namespace
