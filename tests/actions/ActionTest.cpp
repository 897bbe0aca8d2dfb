// The root action, the interval arithmetic, Speed and Follow.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "2d/Action.h"
#include "2d/Node.h"
#include "2d/actions/ActionInterval.h"
#include "ActionsTestSupport.h"

namespace fw::test {
namespace {

// Checks the base action's defaults, how an interval action turns frame deltas into progress, how
// Speed scales the time of an inner action, and where Follow puts a layer. The interval test steps
// its actions by hand to see the raw progress values, while the timing and Follow tests run them
// on a node through the manager's update. The Follow tests share a fixture with a followed node
// and a layer, and most read the layer's position after one frame. RootAction adds only a factory
// to Action, so what it reports is the base class's own behaviour.
class RootAction : public Action {
public:
    static RootAction* create()
    {
        auto* a = new (std::nothrow) RootAction();
        a->autorelease();
        return a;
    }
};

class ActionTest : public ActionsTest {};

TEST_F(ActionTest, RootActionDefaults)
{
    RootAction* a = RootAction::create();
    EXPECT_EQ(a->getTag(), -1);
    EXPECT_EQ(a->getFlags(), 0u);
    EXPECT_EQ(a->getDescription(), "<Action | Tag = -1");
    a->setTag(7);
    EXPECT_EQ(a->getDescription(), "<Action | Tag = 7");
    EXPECT_EQ(a->clone(), nullptr);
    EXPECT_EQ(a->reverse(), nullptr);
    EXPECT_TRUE(a->isDone());

    Node* node = Node::create();
    a->startWithTarget(node);
    EXPECT_EQ(a->getTarget(), node);
    // Stopping clears the target but keeps the original target, which the manager still needs to
    // match the action on removal.
    a->stop();
    EXPECT_EQ(a->getTarget(), nullptr);
    EXPECT_EQ(a->getOriginalTarget(), node);

    // Clonable's clone of an action is the action's own.
    Clonable* asClonable = a;
    EXPECT_EQ(asClonable->clone(), nullptr);
}

TEST_F(ActionTest, IntervalTurnsDeltasIntoProgress)
{
    Node* node = Node::create();
    struct Case {
        const char* what;
        float duration;
        std::vector<float> deltas;
        std::vector<float> expected;
        bool doneAtEnd;
    };
    // The first step after a start reports 0 whatever its delta, and time adds up from the second
    // step on. A delta of 5 is thus ignored and the following 0.25 gives 0.25. With a floored
    // duration, 0.1 divided by FLT_EPSILON is far above 1 and is clamped to 1.
    const Case cases[] = {
        {"one second in halves", 1.0f, {0.5f, 0.5f, 0.5f}, {0.0f, 0.5f, 1.0f}, true},
        {"first delta dropped", 1.0f, {5.0f, 0.25f}, {0.0f, 0.25f}, false},
        {"zero duration floored", 0.0f, {0.1f, 0.1f}, {0.0f, 1.0f}, true},
        {"negative duration floored", -1.0f, {0.1f, 0.1f}, {0.0f, 1.0f}, true},
    };
    for (const Case& c : cases) {
        Slide* s = Slide::create(c.duration, 10.0f);
        EXPECT_GE(s->getDuration(), FLT_EPSILON) << c.what;
        s->startWithTarget(node);
        for (float dt : c.deltas) {
            s->step(dt);
        }
        // Exact comparison works because 0.25 and 0.5 have exact float values and the other
        // results are 0 or clamped to 1.
        EXPECT_EQ(s->updates, c.expected) << c.what;
        EXPECT_EQ(s->isDone(), c.doneAtEnd) << c.what;
    }

    // A duration stored as 0 bypasses the floor: 0 / 0 clamps to 1.
    Slide* raw = Slide::create(1.0f, 1.0f);
    // Set after create, which is where the floor was applied. Elapsed time is 0 on the first step,
    // so this one step already reports 1 and leaves the action done.
    raw->setDuration(0.0f);
    raw->startWithTarget(node);
    raw->step(0.1f);
    ASSERT_EQ(raw->updates.size(), 1u);
    EXPECT_EQ(raw->updates[0], 1.0f);
    EXPECT_TRUE(raw->isDone());
}

TEST_F(ActionTest, SpeedScalesTheInnerActionsTime)
{
    struct Case {
        float speed;
        int expectedFrames; // frames until done, -1 for never (within 200)
    };
    // A one-second slide stepped at 64 frames a second: the first step only
    // starts it, then each frame adds speed / 64 s.
    const Case cases[] = {{1.0f, 65}, {2.0f, 33}, {0.0f, -1}};
    for (const Case& c : cases) {
        Node* node = Node::create();
        Speed* speed = Speed::create(Slide::create(1.0f, 100.0f), c.speed);
        ASSERT_NE(speed, nullptr);
        node->onEnter();
        node->runAction(speed);
        int frames = 0;
        // The limit of 200 ends the loop for speed 0, whose action never finishes; the other cases
        // leave it when the manager has removed the action.
        while (node->getNumberOfRunningActions() > 0 && frames < 200) {
            manager()->update(1.0f / 64.0f);
            ++frames;
        }
        if (c.expectedFrames < 0) {
            EXPECT_EQ(node->getNumberOfRunningActions(), 1) << "speed 0 never ends";
            EXPECT_EQ(node->getPositionX(), 0.0f) << "speed 0 never progresses";
        } else {
            EXPECT_EQ(frames, c.expectedFrames) << "speed " << c.speed;
            EXPECT_NEAR(node->getPositionX(), 100.0f, 1e-3) << "speed " << c.speed;
        }
        node->onExit();
        node->cleanup();
    }
}

TEST_F(ActionTest, SpeedForwardsAndReportsMissingParts)
{
    {
        LogCapture capture;
        EXPECT_EQ(Speed::create(nullptr, 2.0f), nullptr);
        ASSERT_EQ(LogCapture::lines().size(), 1u);
        EXPECT_EQ(LogCapture::lines()[0], "Speed::initWithAction error: action is nullptr!");
    }

    Slide* inner = Slide::create(1.0f, 5.0f);
    Speed* speed = Speed::create(inner, 3.0f);
    EXPECT_EQ(speed->getInnerAction(), inner);
    EXPECT_EQ(inner->getReferenceCount(), 2u) << "retained by the speed";

    Speed* copy = speed->clone();
    ASSERT_NE(copy, nullptr);
    // The clone gets its own copy of the inner action, so the two speeds can run without sharing
    // progress.
    EXPECT_NE(copy->getInnerAction(), inner);
    EXPECT_EQ(copy->getSpeed(), 3.0f);
    Speed* back = speed->reverse();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getSpeed(), 3.0f);
    // Makes the inner action return no reverse, and the speed must then return null as well
    // instead of wrapping nothing.
    inner->reversible = false;
    {
        LogCapture capture;
        EXPECT_EQ(speed->reverse(), nullptr) << "no inner reverse, no speed";
        EXPECT_EQ(LogCapture::lines().size(), 1u);
    }

    Node* node = Node::create();
    speed->startWithTarget(node);
    EXPECT_EQ(inner->getTarget(), node);
    speed->stop();
    EXPECT_EQ(inner->getTarget(), nullptr) << "stop reaches the inner action";
    EXPECT_EQ(speed->getTarget(), nullptr);

    // Cleared inner action: done, steps nothing, cannot start.
    speed->setInnerAction(nullptr);
    EXPECT_EQ(inner->getReferenceCount(), 1u);
    EXPECT_TRUE(speed->isDone());
    speed->step(1.0f);
    EXPECT_EQ(speed->clone(), nullptr);
    EXPECT_EQ(speed->reverse(), nullptr);
    // Begins after the clone and reverse calls above, so the single line counted below comes from
    // startWithTarget.
    LogCapture capture;
    speed->startWithTarget(node);
    EXPECT_EQ(speed->getTarget(), nullptr);
    ASSERT_EQ(LogCapture::lines().size(), 1u);
    EXPECT_NE(LogCapture::lines()[0].find("Speed::startWithTarget error: target("), std::string::npos);

    // Through the manager, a speed without an inner action simply ends.
    node->onEnter();
    node->runAction(speed);
    manager()->update(0.1f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
    // So does one that never ran before (scripts make them with "new"): its
    // refused start still files it under the node.
    auto* bare = new Speed();
    bare->autorelease();
    node->runAction(bare);
    // The original target is recorded even though the start is refused. Removal goes by that
    // field, so without it the manager could not match the action to this node.
    EXPECT_EQ(bare->getOriginalTarget(), node);
    manager()->update(0.1f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
    node->onExit();
}

class FollowTest : public ActionsTest {
protected:
    void SetUp() override
    {
        ActionsTest::SetUp();
        followed = Node::create();
        // Follow ends as soon as its followed node is not running, so the node has to enter before
        // any test steps the action.
        followed->onEnter();
        layer = Node::create();
        layer->onEnter();
        // A position that none of the expected results contains, so a layer that was not moved can
        // be told from one that was.
        layer->setPosition(-1000, -1000);
    }
    void TearDown() override
    {
        layer->cleanup();
        ActionsTest::TearDown();
    }
    // The layer's position after one frame with the followed node at p.
    Vec2 after(const Vec2& p)
    {
        // The node moves before the update, because Follow reads its position during the step; the
        // layer is read only afterwards.
        followed->setPosition(p);
        manager()->update(0.016f);
        return layer->getPosition();
    }
    Node* followed = nullptr;
    Node* layer = nullptr;
};

TEST_F(FollowTest, WithoutBoundaryCentresTheFollowedNode)
{
    // The layer goes to half the window minus the followed position plus the offset. In a 480 by
    // 320 window, (100, 50) gives 240 - 100 + 12 = 152 and 160 - 50 - 7 = 103.
    layer->runAction(Follow::createWithOffset(followed, 12.0f, -7.0f));
    EXPECT_EQ(after(Vec2(100, 50)), Vec2(kWinWidth / 2 - 100 + 12, kWinHeight / 2 - 50 - 7));
    EXPECT_EQ(after(Vec2(-30, 900)), Vec2(kWinWidth / 2 + 30 + 12, kWinHeight / 2 - 900 - 7));
}

TEST_F(FollowTest, WorldRectNoLargerThanTheWindowNeverMoves)
{
    // Equal to the window, smaller than it on both axes, and small with a negative origin. None is
    // larger on either axis, so the layer stays put although a boundary is set.
    const Rect rects[] = {Rect(0, 0, kWinWidth, kWinHeight), Rect(50, 20, kWinWidth - 100, kWinHeight - 40),
                          Rect(-10, 5, 100, 100)};
    for (const Rect& r : rects) {
        layer->setPosition(-1000, -1000);
        Follow* follow = Follow::create(followed, r);
        EXPECT_TRUE(follow->isBoundarySet());
        layer->runAction(follow);
        EXPECT_EQ(after(Vec2(10, 10)), Vec2(-1000, -1000));
        EXPECT_EQ(after(Vec2(5000, -5000)), Vec2(-1000, -1000));
        // Ends this follow before the next rectangle is tried, so that two of them never act on
        // the layer in the same frame.
        layer->stopAllActions();
    }
}

TEST_F(FollowTest, NarrowButTallRectPinsXAndClampsY)
{
    // 200 wide (narrower than 480), 1000 tall (taller than 320), from (0, 0).
    layer->runAction(Follow::create(followed, Rect(0, 0, 200, 1000)));
    // left = -(200 - 480) = 280, right = 0: both become 140.
    // top = 0, bottom = -(1000 - 320) = -680: y within [-680, 0].
    EXPECT_EQ(after(Vec2(0, 0)), Vec2(140, 0)) << "160 - 0 clamped to the top";
    // On y, 160 - 500 = -340 lies within the limits and is kept, while x stays at 140 however far
    // the node goes. In the next check 160 - 5000 = -4840 is cut to -680.
    EXPECT_EQ(after(Vec2(9999, 500)), Vec2(140, 160 - 500));
    EXPECT_EQ(after(Vec2(-50, 5000)), Vec2(140, -680));
}

TEST_F(FollowTest, WideAndTallRectClampsBothWays)
{
    layer->runAction(Follow::create(followed, Rect(-100, -100, 1000, 1000)));
    // x within [-(900 - 480), 100] = [-420, 100]; y within [-(900 - 320), 100] = [-580, 100].
    EXPECT_EQ(after(Vec2(240, 160)), Vec2(0, 0));
    // Unclamped this would be (240 + 1000, 160 + 1000) = (1240, 1160), so both axes stop at 100.
    // The next position gives (-1760, -1840) and stops at the lower limits.
    EXPECT_EQ(after(Vec2(-1000, -1000)), Vec2(100, 100));
    EXPECT_EQ(after(Vec2(2000, 2000)), Vec2(-420, -580));
}

TEST_F(FollowTest, EndsTheFrameAfterTheFollowedNodeStopsRunning)
{
    Follow* follow = Follow::create(followed);
    layer->runAction(follow);
    manager()->update(0.016f);
    EXPECT_EQ(layer->getNumberOfRunningActions(), 1);
    // The layer itself keeps running; only the followed node leaves. The next update must then
    // both stop the follow and remove it.
    followed->onExit();
    manager()->update(0.016f);
    EXPECT_EQ(layer->getNumberOfRunningActions(), 0);
    EXPECT_EQ(follow->getTarget(), nullptr) << "stopped, not only dropped";
}

TEST_F(FollowTest, KeepsTheFollowedNodeAndCopiesItsSetup)
{
    const unsigned int before = followed->getReferenceCount();
    Follow* follow = Follow::createWithOffset(followed, 3.0f, 4.0f, Rect(0, 0, 960, 640));
    EXPECT_EQ(followed->getReferenceCount(), before + 1);
    Follow* copy = follow->clone();
    ASSERT_NE(copy, nullptr);
    Follow* back = follow->reverse();
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isBoundarySet());
    layer->runAction(copy);
    // The copy carries the offset: 240 + 3 = 243 and 160 + 4 = 164. The result (-157, -136) lies
    // within the limits of the 960 by 640 rectangle, x from -480 to 0 and y from -320 to 0, so
    // nothing is clamped.
    EXPECT_EQ(after(Vec2(400, 300)), Vec2(243 - 400, 164 - 300));

    follow->setBoundarySet(false);
    EXPECT_FALSE(follow->isBoundarySet());

    LogCapture capture;
    EXPECT_EQ(Follow::create(nullptr), nullptr);
    ASSERT_EQ(LogCapture::lines().size(), 1u);
    EXPECT_EQ(LogCapture::lines()[0], "Follow::initWithTarget error: followedNode is nullptr!");
}

} // namespace
} // namespace fw::test
