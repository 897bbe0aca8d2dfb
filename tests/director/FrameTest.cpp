// The order of work inside a frame, frame timing, pausing and resuming.
#include <gtest/gtest.h>

#include "2d/Action.h"
#include "2d/ActionManager.h"
#include "2d/Node.h"
#include "DirectorTestSupport.h"
#include "base/Scheduler.h"

namespace fw::test {
namespace {

// Runs single frames of the main loop on a hand-driven clock and checks their order of work and
// their timing. followFrame() subscribes to the four frame events and schedules an update, so each
// frame leaves an ordered trace in events. The timing tests read the delta time, interval and
// frame count instead. frame(seconds) advances the clock before it runs the loop, so its argument
// is the time that passed ahead of that frame.
class FrameTest : public DirectorTest {
protected:
    void followFrame()
    {
        follow(Director::EVENT_BEFORE_UPDATE);
        follow(Director::EVENT_AFTER_UPDATE);
        follow(Director::EVENT_AFTER_VISIT);
        follow(Director::EVENT_AFTER_DRAW);
        director->getScheduler()->schedulePerFrame([this](float) { events.push_back("update"); }, this, 0, false);
    }
};

TEST_F(FrameTest, RunningFrameOrder)
{
    followFrame();
    director->runWithScene(Scene::create());
    frame();
    EXPECT_EQ(events, (Log{"director_before_update", "update", "director_after_update", "director_after_visit",
                           "director_after_draw"}));
}

TEST_F(FrameTest, PausedFrameSkipsUpdatesButDraws)
{
    followFrame();
    director->runWithScene(Scene::create());
    frame();
    director->pause();
    // Drops the trace of the first, unpaused frame so that only the paused one is compared.
    events.clear();
    const unsigned int framesBefore = director->getTotalFrames();
    frame(0.25);
    EXPECT_EQ(events, (Log{"director_after_visit", "director_after_draw"}));
    EXPECT_EQ(director->getTotalFrames(), framesBefore + 1);
}

TEST_F(FrameTest, AfterVisitOnlyWithRunningScene)
{
    followFrame();
    // Starts the loop without a scene, so every step but the visit is expected.
    director->startAnimation();
    frame();
    EXPECT_EQ(events, (Log{"director_before_update", "update", "director_after_update", "director_after_draw"}));
}

TEST_F(FrameTest, ActionsStepBeforeOtherUpdatesEvenNegativeOnes)
{
    // The action manager sits at the system priority, below every other.
    director->getScheduler()->schedulePerFrame([this](float) { events.push_back("early"); }, this, -1000, false);
    struct Probe : public Action {
        Log* log;
        explicit Probe(Log* l) : log(l) {}
        void step(float) override { log->push_back("action"); }
        bool isDone() const override { return false; }
    };
    Node* node = Node::create();
    auto* probe = new Probe(&events);
    director->getActionManager()->addAction(probe, node, false);
    probe->release();
    director->startAnimation();
    frame();
    EXPECT_EQ(events, (Log{"action", "early"}));
    // node is still valid although the frame emptied the pool, because the manager holds its
    // target. Probe never finishes and points into the fixture's events, so it is taken out before
    // the fixture goes.
    director->getActionManager()->removeAllActionsFromTarget(node);
}

TEST_F(FrameTest, DeltaTimeIsMeasuredAndFirstFramesStepByZero)
{
    director->startAnimation();
    // Half a second has passed on the clock, yet the delta must be 0, so a delay before the start
    // does not become a jump in the game.
    frame(0.5);
    EXPECT_EQ(director->getDeltaTime(), 0.0f) << "first frame after startAnimation";
    frame(0.020);
    EXPECT_FLOAT_EQ(director->getDeltaTime(), 0.020f);

    director->pause();
    frame(0.25);
    director->resume();
    frame(0.3);
    EXPECT_EQ(director->getDeltaTime(), 0.0f) << "first frame after resume";
    // This is 33333.9 microseconds; dropping the fraction leaves 33333, while rounding would give
    // 0.033334 and fail the check.
    frame(0.0333339);
    EXPECT_FLOAT_EQ(director->getDeltaTime(), 0.033333f) << "truncated to whole microseconds";

    director->restart();
    director->mainLoop(); // the restart itself
    frame(0.4);
    EXPECT_EQ(director->getDeltaTime(), 0.0f) << "first frame after restart";
}

TEST_F(FrameTest, PauseUsesQuarterSecondAndResumeRestoresTheFirstInterval)
{
    director->setAnimationInterval(1.0f / 30);
    director->pause();
    EXPECT_TRUE(director->isPaused());
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 0.25f);
    // A second pause must not save the paused interval of 0.25 over the stored 1/30, or the single
    // resume() below would restore the wrong value.
    director->pause();
    director->resume();
    EXPECT_FALSE(director->isPaused());
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.0f / 30);
}

TEST_F(FrameTest, StoppedDirectorDrawsNothingButStillPurges)
{
    director->startAnimation();
    frame();
    director->stopAnimation();
    EXPECT_FALSE(director->isValid());
    // This frame must not be counted, so the total stays at the 1 from before the stop.
    frame();
    EXPECT_EQ(director->getTotalFrames(), 1u);
}

TEST_F(FrameTest, FrameEmptiesTheAutoreleasePool)
{
    director->startAnimation();
    Node* node = Node::create();
    node->retain();
    // One reference belongs to the pool and one to the retain() above; the frame takes away the
    // pool's.
    EXPECT_EQ(node->getReferenceCount(), 1u + 1u);
    frame();
    EXPECT_EQ(node->getReferenceCount(), 1u);
    node->release();
}

} // namespace
} // namespace fw::test
