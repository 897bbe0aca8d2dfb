/*
 * Checks that keyframe values, once turned into timed actions, bring a node to the expected state.
 * A frame is filled in, getAction builds the action for a given duration, runTo starts it on the
 * fixture's node and sets its progress directly, and the test reads the node back. No scheduler or
 * clock is involved, so progress is passed as a fraction from 0 to 1 whatever the duration. The
 * easing tests look at the wrapper around the action instead, except for the custom curve, which
 * is measured by how far the node has moved. Actions are not retained by the tests; they last
 * until the pool is cleared in TearDown.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include "2d/Node.h"
#include "2d/actions/ActionEase.h"
#include "2d/actions/ActionTransform.h"
#include "LogCapture.h"
#include "base/AutoreleasePool.h"
#include "editor-support/atelier/action/ActionFadeFrame.h"
#include "editor-support/atelier/action/ActionMoveFrame.h"
#include "editor-support/atelier/action/ActionRotationFrame.h"
#include "editor-support/atelier/action/ActionScaleFrame.h"
#include "editor-support/atelier/action/ActionTintFrame.h"

namespace armature_action_frame_test {

namespace {

using namespace atelier;

class ActionFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The node comes from create as an autoreleased object, so the extra retain keeps it valid
        // for the whole test and is paired with the release in TearDown.
        node = fw::Node::create();
        node->retain();
    }
    void TearDown() override
    {
        // Give up the fixture's hold first, then clear the pool, so that the node and the actions
        // made during the test go before the next one starts.
        node->release();
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    // Runs the action on the node up to the given fraction of its time.
    void runTo(fw::ActionInterval* action, float fraction)
    {
        // A failed ASSERT in a helper returns from the helper only; the calling test goes on. That
        // is why a test that uses the action itself checks it for null first.
        ASSERT_NE(action, nullptr);
        // The target must be set before update, because a move or turn takes its starting value
        // from the node at this moment.
        action->startWithTarget(node);
        action->update(fraction);
    }
    fw::Node* node = nullptr;
};

TEST_F(ActionFrameTest, EachKindTakesTheNodeToItsValue)
{
    ActionMoveFrame move;
    move.setPosition(fw::Vec2(30, -4));
    ActionScaleFrame scale;
    scale.setScaleX(2);
    scale.setScaleY(0.5f);
    ActionRotationFrame rotation;
    rotation.setRotation(90);
    ActionTintFrame tint;
    tint.setColor(fw::Color3B(10, 20, 30));
    ActionFadeFrame fade;
    fade.setOpacity(100);

    struct Case {
        ActionFrame* frame;
        int type;
        std::function<void(fw::Node*)> check;
    };
    // One row for each kind of frame, with the type number it must report and the property its
    // action must change. The rows share one node without a reset, since each check reads a
    // property that the other rows do not set.
    const std::vector<Case> cases = {
        {&move, 0, [](fw::Node* n) { EXPECT_EQ(n->getPosition(), fw::Vec2(30, -4)); }},
        {&scale, 1,
         [](fw::Node* n) {
             EXPECT_FLOAT_EQ(n->getScaleX(), 2);
             EXPECT_FLOAT_EQ(n->getScaleY(), 0.5f);
         }},
        {&rotation, 2, [](fw::Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), 90); }},
        {&tint, 3, [](fw::Node* n) { EXPECT_EQ(n->getColor(), fw::Color3B(10, 20, 30)); }},
        {&fade, 4, [](fw::Node* n) { EXPECT_EQ(n->getOpacity(), 100); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(c.frame->getFrameType(), c.type);
        fw::ActionInterval* action = c.frame->getAction(2.0f);
        ASSERT_NE(action, nullptr);
        EXPECT_FLOAT_EQ(action->getDuration(), 2.0f);
        // Fraction 1 is the end of the action, so the two-second duration needs no waiting.
        runTo(action, 1.0f);
        c.check(node);
    }
}

TEST_F(ActionFrameTest, FadeOpacityIsStoredAsAFloatAndReadBackTruncated)
{
    ActionFadeFrame fade;
    EXPECT_EQ(fade.getOpacity(), 255);
    fade.setOpacity(128);
    EXPECT_EQ(fade.getOpacity(), 128);
    // Values a file may carry outside the byte range end at the nearer end.
    for (auto [stored, shown] : std::vector<std::pair<int, int>>{{300, 255}, {-20, 0}, {256, 255}}) {
        fade.setOpacity(stored);
        // The frame keeps the value as given, 300 or -20; only the node shows the limited one.
        EXPECT_EQ(fade.getOpacity(), stored);
        // Start from 77, which is none of the expected results, so a value left by the previous
        // pass cannot satisfy the check. The row with 256 tells limiting from byte wrap-around:
        // wrapping would give 0 instead of 255.
        node->setOpacity(77);
        runTo(fade.getAction(1.0f), 1.0f);
        EXPECT_EQ(node->getOpacity(), shown) << stored;
    }
}

TEST_F(ActionFrameTest, ARotationAfterAnotherTurnsByTheDifference)
{
    ActionRotationFrame from;
    from.setRotation(350);
    ActionRotationFrame to;
    to.setRotation(10);
    node->setRotation(350);
    // The turn is 10 - 350 = -340 degrees. Halfway the node stands at 350 - 170 = 180 and at the
    // end at 350 - 340 = 10, so the angle is not shortened to the +20 that would look the same at
    // the end.
    fw::ActionInterval* action = to.getAction(1.0f, &from);
    ASSERT_NE(dynamic_cast<fw::RotateBy*>(action), nullptr);
    runTo(action, 0.5f);
    EXPECT_FLOAT_EQ(node->getRotation(), 180); // the long way round, by -340
    action->update(1.0f);
    EXPECT_FLOAT_EQ(node->getRotation(), 10);

    // Without a previous frame, or after one of another kind, it is a plain turn to the angle.
    ActionFadeFrame other;
    // The casts give both entries the type ActionFrame*, without which the braced list has no
    // common type to loop over.
    for (ActionFrame* previous : {static_cast<ActionFrame*>(nullptr), static_cast<ActionFrame*>(&other)}) {
        EXPECT_NE(dynamic_cast<fw::RotateTo*>(to.getAction(1.0f, previous)), nullptr);
    }
}

TEST_F(ActionFrameTest, EveryEasingTypeWrapsTheActionInItsOwnEase)
{
    std::set<std::type_index> kinds;
    for (int type = 1; type <= 30; ++type) {
        SCOPED_TRACE(type);
        ActionMoveFrame frame;
        frame.setEasingType(type);
        fw::ActionInterval* plain = fw::MoveTo::create(1.0f, fw::Vec2(1, 1));
        auto* ease = dynamic_cast<fw::ActionEase*>(frame.wrapWithEasing(plain));
        ASSERT_NE(ease, nullptr);
        // The ease must hold the very action passed in, not a replacement for it.
        EXPECT_EQ(ease->getInnerAction(), plain);
        // typeid on the dereferenced pointer yields the concrete ease class, not ActionEase, so
        // the set counts distinct classes.
        kinds.insert(std::type_index(typeid(*ease)));
        if (auto* elastic = dynamic_cast<fw::EaseElastic*>(ease)) {
            EXPECT_FLOAT_EQ(elastic->getPeriod(), 0.3f);
        }
    }
    // Two type numbers that led to the same class would pass every check inside the loop and show
    // up only here, as a count below 30.
    EXPECT_EQ(kinds.size(), 30u);
}

TEST_F(ActionFrameTest, NoEasingOrAnUnknownOneLeavesTheActionAsItIs)
{
    // The values sit just outside the accepted ones: -1 selects the custom curve and 1 to 30 the
    // built-in eases.
    for (int type : {0, -2, 31, 1000}) {
        ActionMoveFrame frame;
        frame.setEasingType(type);
        fw::ActionInterval* plain = fw::MoveTo::create(1.0f, fw::Vec2(1, 1));
        EXPECT_EQ(frame.wrapWithEasing(plain), plain) << type;
        EXPECT_EQ(frame.wrapWithEasing(nullptr), nullptr) << type;
    }
}

TEST_F(ActionFrameTest, TheCustomCurveTakesFourParametersAndMissingOnesAreZero)
{
    struct Case {
        std::vector<float> parameters;
        float halfway; // x after half the time of a move from 0 to 100
    };
    // The curve at t = 0.5 is (p0 + 3 p1 + 3 p2 + p3) / 8.
    const std::vector<Case> cases = {
        {{0, 1, 1, 1}, 87.5f},
        {{0, 1, 1, 1, 5}, 87.5f},
        {{0, 1}, 37.5f},
        {{}, 0.0f},
    };
    // For 0, 1, 1, 1 the curve gives (0 + 3 + 3 + 1) / 8 = 0.875, hence x 87.5. With only 0, 1 the
    // last two count as zero and 3 / 8 gives 37.5. The fifth parameter in the second row changes
    // nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameters.size());
        ActionMoveFrame frame;
        frame.setPosition(fw::Vec2(100, 0));
        frame.setEasingType(-1);
        std::vector<float> parameters = c.parameters;
        frame.setEasingParameter(parameters);
        parameters.clear(); // the frame keeps its own copy
        EXPECT_EQ(frame.getEasingParameter(), c.parameters);
        fw::ActionInterval* action = frame.getAction(1.0f);
        ASSERT_NE(dynamic_cast<fw::EaseBezierAction*>(action), nullptr);
        // The previous row left the node part of the way along, and the expected values hold only
        // for a move that starts at 0.
        node->setPosition(0, 0);
        runTo(action, 0.5f);
        EXPECT_NEAR(node->getPositionX(), c.halfway, 1e-3f);
    }
}

TEST_F(ActionFrameTest, ABareFrameHasNoActionAndSaysSo)
{
    fw::test::LogCapture log;
    ActionFrame frame;
    EXPECT_EQ(frame.getAction(1.0f), nullptr);
    // Passing a previous frame ends in the same message, so the two calls together log it twice.
    EXPECT_EQ(frame.getAction(1.0f, &frame), nullptr);
    EXPECT_EQ(log.countContaining("Need a definition of <getAction> for ActionFrame"), 2u);
}

} // namespace

} // namespace armature_action_frame_test
