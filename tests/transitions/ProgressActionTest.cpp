// The progress actions move a progress timer's percentage: ProgressTo from
// whatever the timer shows when it starts, ProgressFromTo between two given
// values. The timer, not the action, keeps the value within 0 to 100.
#include <gtest/gtest.h>

#include "2d/Sprite.h"
#include "2d/actions/ActionProgressTimer.h"
#include "2d/nodes/ProgressTimer.h"
#include "SpecialNodesTestSupport.h"
#include "SpriteTestSupport.h"

namespace fw::test {
namespace {

// Drives the progress actions by hand against a real timer in the running scene: startOn starts an
// action without an action manager, then the tests call update with a fraction of the duration and
// read the percentage back. The fixture holds the action given to startOn until TearDown, so it
// lives through every manual update. The last test instead runs its action through the scene's
// frames and checks the drawn pixels too.
class ProgressActionTest : public SceneFrameTest {
protected:
    // A white 64 x 64 timer filling the view, in the running scene.
    ProgressTimer* addTimer()
    {
        Sprite* sprite = Sprite::createWithTexture(makeTexture(64, 64), Rect(0, 0, 64, 64), false);
        ProgressTimer* timer = ProgressTimer::create(sprite);
        timer->setPosition(32, 32);
        scene->addChild(timer);
        return timer;
    }
    // Started the way the action manager starts it, without stepping.
    template <class A>
    A* startOn(A* action, Node* target)
    {
        // There is room for one held action, so a test calls startOn once and starts further
        // actions directly; a second call would overwrite the pointer and leave the first retain
        // unbalanced.
        action->retain();
        held = action;
        action->startWithTarget(target);
        return action;
    }
    void TearDown() override
    {
        if (held) {
            held->release();
        }
        SceneFrameTest::TearDown();
    }

    Ref* held = nullptr;
};

TEST_F(ProgressActionTest, ProgressToStartsFromWhatTheTimerShowsAtEachStart)
{
    ProgressTimer* timer = addTimer();
    timer->setPercentage(30.0f);
    ProgressTo* action = startOn(ProgressTo::create(1.0f, 100.0f), timer);
    action->update(0.5f);
    // Half of the way from 30 to 100: 30 + 70 * 0.5 = 65.
    EXPECT_FLOAT_EQ(timer->getPercentage(), 65.0f);

    timer->setPercentage(80.0f);
    // Starting again must read the timer afresh: 80 + 20 * 0.5 = 90, where a remembered 30 would
    // give 65 again.
    action->startWithTarget(timer);
    action->update(0.5f);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 90.0f) << "from 80 this time";

    ProgressTo* copy = action->clone();
    EXPECT_EQ(copy->getDuration(), 1.0f);
    copy->startWithTarget(timer);
    copy->update(1.0f);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 100.0f);
    EXPECT_EQ(action->reverse(), nullptr) << "no way back from an unknown start";
}

TEST_F(ProgressActionTest, ProgressFromToReversedRunsTheOtherWayOverTheSameTime)
{
    ProgressTimer* timer = addTimer();
    ProgressFromTo* forward = ProgressFromTo::create(2.0f, 0.0f, 100.0f);
    ProgressFromTo* back = startOn(forward->reverse(), timer);
    EXPECT_EQ(back->getDuration(), 2.0f);
    // update takes a fraction of the duration, not seconds, so 0.25 is a quarter of the way from
    // 100 down to 0 whatever the two-second duration.
    for (const auto& [t, expected] : {std::pair{0.0f, 100.0f}, {0.25f, 75.0f}, {1.0f, 0.0f}}) {
        back->update(t);
        EXPECT_FLOAT_EQ(timer->getPercentage(), expected) << "at " << t;
    }
}

TEST_F(ProgressActionTest, TheTimerClampsWhatTheActionAsksFor)
{
    ProgressTimer* timer = addTimer();
    ProgressTo* action = startOn(ProgressTo::create(1.0f, 150.0f), timer);
    action->update(0.5f);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 75.0f) << "half of 150: the action does not clamp";
    action->update(1.0f);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 100.0f);
}

TEST_F(ProgressActionTest, OnAnyOtherNodeTheyDoNothing)
{
    Node* node = Node::create();
    scene->addChild(node);
    const Vec2 before = node->getPosition();
    ProgressTo* to = startOn(ProgressTo::create(1.0f, 50.0f), node);
    to->update(0.5f);
    ProgressFromTo* fromTo = ProgressFromTo::create(1.0f, 0.0f, 50.0f);
    fromTo->startWithTarget(node);
    fromTo->update(0.5f);
    EXPECT_EQ(node->getPosition(), before);
}

TEST_F(ProgressActionTest, RunOnATimerTheBarShowsTheSteppedPercentage)
{
    frames(1); // the scene runs
    ProgressTimer* timer = addTimer();
    timer->setType(ProgressTimer::Type::BAR);
    // A midpoint at the left edge and a change rate along x only make the bar grow rightwards at
    // full height, so 50 percent covers x from 0 to 32: the point at 16 is white and the one at 48
    // is still background.
    timer->setMidpoint(Vec2(0.0f, 0.0f));
    timer->setBarChangeRate(Vec2(1.0f, 0.0f));
    timer->runAction(ProgressFromTo::create(1.0f, 0.0f, 100.0f));
    frames(1); // the first step begins the action
    frame(0.25);
    frame(0.25);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 50.0f);
    EXPECT_EQ(at(16, 32), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(at(48, 32), kBlack);
}

} // namespace
} // namespace fw::test
