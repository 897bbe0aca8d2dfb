/*
 * Drives the main loop through its static functions and checks when posted work and timers run, in
 * what order, and when they stop. The fixture puts the loop on a virtual clock, so a test moves
 * time itself with advance() and then compares a string its callbacks append to. Two tests differ:
 * one goes back to the real clock, which advance() must leave alone, and one posts from worker
 * threads while runUntil() turns the loop.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "plat/MainLoop.h"
#include "plat/MainQueue.h"

using plat::MainLoop;
using plat::Timer;

namespace {

class MainLoopTest : public ::testing::Test {
protected:
    void SetUp() override { MainLoop::reset(MainLoop::Clock::Virtual); }
    void TearDown() override { MainLoop::reset(MainLoop::Clock::Real); }
    std::string order;
};

TEST_F(MainLoopTest, TimersFireInDueOrderAtTheirTimes)
{
    std::vector<double> times;
    auto note = [&](char c) {
        // The inner lambda copies c, since that parameter is gone once note returns; times and
        // order outlive the callbacks that run here, so references do.
        return [&, c]() {
            order += c;
            times.push_back(MainLoop::now());
        };
    };
    MainLoop::postDelayed(1.5, note('c'));
    MainLoop::postDelayed(0.25, note('a'));
    MainLoop::postDelayed(1.0, note('b'));
    MainLoop::postDelayed(1.0, note('B')); // a tie keeps scheduling order
    MainLoop::postDelayed(10.0, note('z'));

    // The bound is inclusive: the timers at 0.25, 1.0 and 1.0 run, and the one at 1.5 waits.
    EXPECT_EQ(MainLoop::advance(1.0), 3u);
    EXPECT_EQ(order, "abB");
    EXPECT_EQ(MainLoop::now(), 1.0);
    MainLoop::advance(0.5);
    EXPECT_EQ(order, "abBc");
    // Inside a callback now() is the timer's own due time, not the end of the advance: 'a' notes
    // 0.25 during advance(1.0).
    EXPECT_EQ(times, (std::vector<double>{0.25, 1.0, 1.0, 1.5}));
    EXPECT_EQ(MainLoop::timerCount(), 1u);
}

TEST_F(MainLoopTest, WorkPostedByATimerRunsBeforeLaterTimers)
{
    MainLoop::postDelayed(1.0, [&]() {
        order += "1";
        MainLoop::post([&]() { order += "p"; });
        MainLoop::postDelayed(0.5, [&]() { order += "n"; }); // due within the same advance
    });
    MainLoop::postDelayed(1.2, [&]() { order += "2"; });
    MainLoop::advance(2.0);
    // At 1.0 the first timer posts "p" and sets "n" for 1.5; "p" runs before the clock goes on to
    // 1.2.
    EXPECT_EQ(order, "1p2n");
}

TEST_F(MainLoopTest, DefaultModeTimersWaitWhileTheLoopTracks)
{
    Timer::scheduleInDefaultMode(1.0, false, [&](Timer&) { order += "d"; });
    Timer::schedule(1.0, false, [&](Timer&) { order += "c"; });
    MainLoop::setMode(MainLoop::Mode::Tracking);
    MainLoop::advance(5.0);
    EXPECT_EQ(order, "c");
    EXPECT_EQ(MainLoop::timerCount(), 1u);

    MainLoop::setMode(MainLoop::Mode::Default);
    // The held timer was due at 1.0 and is now late, so a plain turn fires it and the clock stays
    // at 5.0.
    MainLoop::runOnce();
    EXPECT_EQ(order, "cd");
    EXPECT_EQ(MainLoop::now(), 5.0);

    MainLoop::setMode(MainLoop::Mode::Tracking);
    MainLoop::reset(MainLoop::Clock::Virtual);
    EXPECT_EQ(MainLoop::mode(), MainLoop::Mode::Default);
}

TEST_F(MainLoopTest, RepeatingTimersFireEachIntervalUntilInvalidated)
{
    int fired = 0;
    auto timer = Timer::schedule(0.5, true, [&](Timer& t) {
        // The third firing, at 1.5, ends the timer from inside its own callback, so advancing to
        // 11.2 adds just one to the two fired by 1.2.
        if (++fired == 3) {
            t.invalidate();
        }
    });
    MainLoop::advance(1.2);
    EXPECT_EQ(fired, 2);
    EXPECT_DOUBLE_EQ(timer->fireDate(), 1.5);
    MainLoop::advance(10.0);
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(timer->isValid());
    EXPECT_EQ(MainLoop::timerCount(), 0u);
}

TEST_F(MainLoopTest, CancelledAndOneShotTimersAreDone)
{
    bool ran = false;
    auto cancelled = MainLoop::postDelayed(1.0, [&]() { ran = true; });
    auto once = Timer::schedule(-3.0, false, [&](Timer&) { order += "o"; }); // a negative delay is none
    cancelled->invalidate();
    MainLoop::advance(0.0);
    MainLoop::advance(5.0);
    EXPECT_FALSE(ran);
    EXPECT_EQ(order, "o");
    EXPECT_FALSE(once->isValid());
}

TEST_F(MainLoopTest, ARepeatingTimerOfNoIntervalCannotHoldTheLoop)
{
    int fired = 0;
    auto timer = Timer::schedule(0.0, true, [&](Timer&) { ++fired; });
    // With no least interval the next due time would never pass the present one, and this call
    // would not return.
    MainLoop::advance(0.01);
    EXPECT_EQ(fired, 100); // every tenth of a millisecond
    timer->invalidate();
}

TEST_F(MainLoopTest, WorkPostedWhileRunningWaitsForTheNextTurn)
{
    MainLoop::post([&]() {
        order += "a";
        MainLoop::post([&]() { order += "b"; });
    });
    EXPECT_EQ(plat::MainQueue::drain(), 1u); // the engine's name for a turn of the loop
    EXPECT_EQ(order, "a");
    EXPECT_EQ(MainLoop::pendingCount(), 1u);
    MainLoop::runOnce();
    EXPECT_EQ(order, "ab");
}

TEST_F(MainLoopTest, TheRealClockIsNotMovedByHand)
{
    MainLoop::reset(MainLoop::Clock::Real);
    bool ran = false;
    MainLoop::postDelayed(3600.0, [&]() { ran = true; });
    EXPECT_EQ(MainLoop::advance(7200.0), 0u);
    MainLoop::runOnce();
    EXPECT_FALSE(ran);
}

TEST_F(MainLoopTest, RunUntilTakesWorkFromOtherThreads)
{
    std::atomic<int> delivered{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i) {
        workers.emplace_back([&]() {
            for (int j = 0; j < 50; ++j) {
                MainLoop::post([&]() { ++delivered; });
            }
        });
    }
    // Four workers post 50 each, 200 in all, while this thread runs them. The check is not an
    // ASSERT, because leaving early would destroy threads that were never joined and end the
    // program.
    EXPECT_TRUE(MainLoop::runUntil([&]() { return delivered == 200; }, 30.0));
    for (auto& w : workers) {
        w.join();
    }
    EXPECT_FALSE(MainLoop::runUntil([]() { return false; }, 0.01));
}

} // namespace
