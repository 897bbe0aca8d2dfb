// The moving and zooming transitions, stepped by fixed frames on a 64 x 64
// window: where the two scenes are, how large and how turned, part-way
// through. The first step after a transition starts only begins its actions.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "2d/actions/ActionEase.h"
#include "2d/transitions/TransitionMoving.h"
#include "TransitionsTestSupport.h"

namespace fw::test {
namespace {

class MovingTransitionTest : public TransitionTest {
protected:
    // Starts the transition and takes the step that begins its actions.
    void begin(TransitionScene* transition)
    {
        start(transition);
        // This step does not count towards the times below: a `step(0.25)` after `begin` shows the
        // scenes at exactly a quarter of a one-second transition.
        step(1.0 / 60);
    }
};

::testing::AssertionResult placedAt(const Node* node, const Vec2& expected)
{
    // The places come out of eased float arithmetic, so each axis may be off by a thousandth of a
    // point.
    const Vec2& p = node->getPosition();
    if (std::abs(p.x - expected.x) > 1e-3f || std::abs(p.y - expected.y) > 1e-3f) {
        return ::testing::AssertionFailure() << "at " << str(p) << ", expected " << str(expected);
    }
    return ::testing::AssertionSuccess();
}

TEST_F(MovingTransitionTest, MoveAndSlideStartAndHalfWayPlaces)
{
    // With the ease out at rate 2, a quarter of the time covers half the way.
    struct Case {
        const char* name;
        std::function<TransitionScene*(float, Scene*)> make;
        Vec2 inStart;
        Vec2 inHalfWay;
        Vec2 outHalfWay;
        // One pixel in the half that the incoming scene has reached, and below it one in the half
        // where the outgoing scene still shows.
        Vec2 showsIn;
        Vec2 showsOut;
    };
    // Rate 2 takes the square root of the time: 0.25 becomes 0.5, so -64 is at -32. A move leaves
    // the outgoing scene at 0 and lays the other over it. A slide shifts both by 63.5, half a
    // point less than the window, so that the scenes overlap by that much: at half way one is at
    // -31.75 and the other at 31.75.
    const Case cases[] = {
        {"move in L",
         [](float t, Scene* s) { return TransitionMoveInL::create(t, s); },
         {-64, 0},
         {-32, 0},
         {0, 0},
         {16, 32},
         {48, 32}},
        {"move in R",
         [](float t, Scene* s) { return TransitionMoveInR::create(t, s); },
         {64, 0},
         {32, 0},
         {0, 0},
         {48, 32},
         {16, 32}},
        {"move in T",
         [](float t, Scene* s) { return TransitionMoveInT::create(t, s); },
         {0, 64},
         {0, 32},
         {0, 0},
         {32, 48},
         {32, 16}},
        {"move in B",
         [](float t, Scene* s) { return TransitionMoveInB::create(t, s); },
         {0, -64},
         {0, -32},
         {0, 0},
         {32, 16},
         {32, 48}},
        {"slide in L",
         [](float t, Scene* s) { return TransitionSlideInL::create(t, s); },
         {-63.5f, 0},
         {-31.75f, 0},
         {31.75f, 0},
         {16, 32},
         {48, 32}},
        {"slide in R",
         [](float t, Scene* s) { return TransitionSlideInR::create(t, s); },
         {63.5f, 0},
         {31.75f, 0},
         {-31.75f, 0},
         {48, 32},
         {16, 32}},
        {"slide in T",
         [](float t, Scene* s) { return TransitionSlideInT::create(t, s); },
         {0, 63.5f},
         {0, 31.75f},
         {0, -31.75f},
         {32, 48},
         {32, 16}},
        {"slide in B",
         [](float t, Scene* s) { return TransitionSlideInB::create(t, s); },
         {0, -63.5f},
         {0, -31.75f},
         {0, 31.75f},
         {32, 16},
         {32, 48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingScene* in = greenScene();
        begin(c.make(1.0f, in));
        EXPECT_TRUE(placedAt(in, c.inStart));
        // The same outgoing scene serves all the cases, so this also shows that the slide before
        // left it back at the origin.
        EXPECT_TRUE(placedAt(outScene, Vec2::ZERO));
        step(0.25);
        EXPECT_TRUE(placedAt(in, c.inHalfWay));
        EXPECT_TRUE(placedAt(outScene, c.outHalfWay));
        EXPECT_EQ(at(static_cast<int>(c.showsIn.x), static_cast<int>(c.showsIn.y)), kGreen);
        EXPECT_EQ(at(static_cast<int>(c.showsOut.x), static_cast<int>(c.showsOut.y)), kRed);

        // Back to the red scene for the next case.
        ASSERT_LT(runUntil(in, 0.25), 10);
        director->replaceScene(outScene);
        frames(1);
    }
}

TEST_F(MovingTransitionTest, RotoZoomKeepsTheIncomingSceneTinyForTheFirstHalfThenSpinsItBack)
{
    RecordingScene* in = greenScene();
    begin(TransitionRotoZoom::create(1.0f, in));
    // With both anchors in the centre, the scenes shrink and turn about the middle of the window.
    EXPECT_EQ(in->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(outScene->getAnchorPoint(), Vec2(0.5f, 0.5f));
    struct Moment {
        float inScale;
        float inRotation;
        float outScale;
        float outRotation;
    };
    // Each half of the second belongs to one scene. Half way through its own, a scene has the
    // scale (1 + 0.001) / 2 = 0.5005 and has made one of its two turns, 360 of 720 degrees. Angles
    // are not wrapped, so 720 stays 720.
    const Moment moments[] = {
        {0.001f, 0.0f, 0.5005f, 360.0f},    // 0.25 s
        {0.001f, 0.0f, 0.001f, 720.0f},     // 0.5 s
        {0.5005f, -360.0f, 0.001f, 720.0f}, // 0.75 s
    };
    for (const Moment& m : moments) {
        step(0.25);
        EXPECT_NEAR(in->getScale(), m.inScale, 1e-4f);
        EXPECT_NEAR(in->getRotation(), m.inRotation, 1e-3f);
        EXPECT_NEAR(outScene->getScale(), m.outScale, 1e-4f);
        EXPECT_NEAR(outScene->getRotation(), m.outRotation, 1e-3f);
    }
    // At half size and after a whole turn the scene stands upright on about 16 to 48 along each
    // axis, which leaves (4, 4) bare.
    EXPECT_EQ(at(32, 32), kGreen) << "the incoming scene, half grown, in the middle";
    EXPECT_EQ(at(4, 4), kBlack) << "nothing in the corners";
}

TEST_F(MovingTransitionTest, JumpZoomSendsBothScenesOverTwoJumpsOfAQuarterWindowHigh)
{
    RecordingScene* in = greenScene();
    begin(TransitionJumpZoom::create(1.0f, in));
    EXPECT_TRUE(placedAt(in, Vec2(64, 0)));
    EXPECT_EQ(in->getScale(), 0.5f);

    // The second falls into quarters: the outgoing scene shrinks, then jumps out, the incoming one
    // jumps in, then grows.
    step(0.25);
    EXPECT_EQ(outScene->getScale(), 0.5f) << "the outgoing scene shrinks first";
    step(0.25);
    EXPECT_TRUE(placedAt(outScene, Vec2(-64, 0))) << "then jumps out";
    EXPECT_TRUE(placedAt(in, Vec2(64, 0))) << "the incoming scene waits";
    // A quarter of the 0.25 s jump is the middle of the first of its two hops: x has gone from 64
    // to 64 - 16 = 48, and the height is at its peak of 64 / 4 = 16.
    step(0.0625);
    EXPECT_TRUE(placedAt(in, Vec2(48, 16))) << "the top of its first jump";
    step(0.1875);
    EXPECT_TRUE(placedAt(in, Vec2(0, 0))) << "landed";
    EXPECT_EQ(in->getScale(), 0.5f);
    // Half of the last quarter brings the scale half way from 0.5 to 1.
    step(0.125);
    EXPECT_NEAR(in->getScale(), 0.75f, 1e-5f) << "and grows";
    EXPECT_TRUE(placedAt(outScene, Vec2(-64, 0))) << "the outgoing scene stays out";
}

TEST_F(MovingTransitionTest, ShrinkGrowShrinksTheOutgoingSceneToAHundredth)
{
    RecordingScene* in = greenScene();
    begin(TransitionShrinkGrow::create(1.0f, in));
    EXPECT_EQ(in->getScale(), 0.001f);
    step(0.25);
    // Half way (eased): 1 towards 0.01, and 0.001 towards 1.
    EXPECT_NEAR(outScene->getScale(), 0.505f, 1e-4f);
    EXPECT_NEAR(in->getScale(), 0.5005f, 1e-4f);
    ASSERT_LT(runUntil(in, 0.25), 10);
    // The anchors lie at two thirds and one third of the width, so the incoming scene grows from
    // the right of the centre while the outgoing one shrinks towards the left.
    EXPECT_EQ(in->getAnchorPoint(), Vec2(0.6666667f, 0.5f)) << "the anchors stay";
    EXPECT_EQ(outScene->getAnchorPoint(), Vec2(0.33333334f, 0.5f));
}

TEST_F(MovingTransitionTest, TheEaseIsAnEaseOutAtRateTwoThroughEitherBase)
{
    RecordingScene* in = greenScene();
    TransitionSlideInR* slide = keep(TransitionSlideInR::create(1.0f, in));
    // The ease is called through `TransitionEaseScene` while the action comes from the slide
    // itself, so both ways into the one object are used.
    TransitionEaseScene* ease = slide;
    ActionInterval* action = slide->action();
    auto* eased = dynamic_cast<EaseOut*>(ease->easeActionWithAction(action));
    ASSERT_NE(eased, nullptr);
    EXPECT_EQ(eased->getRate(), 2.0f);
    // The ease wraps the very action it was given, not a copy, and a null action comes back as
    // null instead of an ease around nothing.
    EXPECT_EQ(eased->getInnerAction(), action);
    EXPECT_EQ(ease->easeActionWithAction(nullptr), nullptr);
}

} // namespace
} // namespace fw::test
