// The timeline actions stepped by the engine's action manager.
#include <gtest/gtest.h>

#include <functional>

#include "2d/actions/ActionTransform.h"
#include "SceneBuilderTestSupport.h"
#include "editor-support/scenebuilder/SBEaseInstant.h"
#include "editor-support/scenebuilder/SBRotateTo.h"
#include "editor-support/scenebuilder/SBRotateXTo.h"
#include "editor-support/scenebuilder/SBRotateYTo.h"
#include "editor-support/scenebuilder/SBSetSpriteFrame.h"
#include "editor-support/scenebuilder/SBSoundEffect.h"

namespace fw::test {
namespace scenebuilder_timeline_action_test {

namespace {

using namespace scenebuilder;

// Runs the timeline actions one at a time on a bare node and compares the node, or the recorded
// sound effects, at chosen moments. The fixture enters the node so that its actions advance, and
// the tests move time through the helpers of the base fixture. play() begins with a step of zero
// seconds that starts the action, while advance() only continues one already started. Copying and
// reversing are checked on the action objects themselves.
class TimelineActionTest : public SceneBuilderTest {
protected:
    void SetUp() override
    {
        SceneBuilderTest::SetUp();
        node = Node::create();
        node->onEnter();
    }
    void TearDown() override
    {
        // Pending actions hold the node, which holds the action manager.
        node->onExit();
        node->cleanup();
        SceneBuilderTest::TearDown();
    }
    Node* node = nullptr;
};

TEST_F(TimelineActionTest, RotationsDriveOneComponentLinearlyWithoutWrapping)
{
    struct Case {
        const char* what;
        // Takes the duration and the destination angle, so one loop can drive three action
        // classes.
        std::function<ActionInterval*(float, float)> make;
        float startX, startY, destination;
        // Rotation skew X and Y at mid-time and at the end.
        float midX, midY, endX, endY;
    };
    // In the first row X goes from 30 to 90 and stands at 60 halfway, while Y has to keep its 5.
    const Case cases[] = {
        {"x", [](float d, float a) { return SBRotateXTo::create(d, a); }, 30, 5, 90, 60, 5, 90, 5},
        {"y", [](float d, float a) { return SBRotateYTo::create(d, a); }, 7, 30, 90, 7, 60, 7, 90},
        // Both components follow; from 350 to 10 turns back through 180.
        {"both", [](float d, float a) { return SBRotateTo::create(d, a); }, 350, 350, 10, 180, 180, 10, 10},
    };
    for (const Case& c : cases) {
        // The node is shared by all cases, so both components are set anew, including the one the
        // action must leave alone.
        node->setRotationSkewX(c.startX);
        node->setRotationSkewY(c.startY);
        node->runAction(c.make(2.0f, c.destination));
        // One second of a two-second action, hence the mid-time values.
        play(1.0f);
        EXPECT_FLOAT_EQ(node->getRotationSkewX(), c.midX) << c.what;
        EXPECT_FLOAT_EQ(node->getRotationSkewY(), c.midY) << c.what;
        advance(1.0f);
        EXPECT_FLOAT_EQ(node->getRotationSkewX(), c.endX) << c.what;
        EXPECT_FLOAT_EQ(node->getRotationSkewY(), c.endY) << c.what;
        // A finished action must be gone, or it would go on driving the node in the next case.
        EXPECT_EQ(node->getNumberOfRunningActions(), 0) << c.what;
    }
}

TEST_F(TimelineActionTest, RotationCloneKeepsDurationAndTargetAndStartsFromTheNewNode)
{
    auto* rotate = SBRotateXTo::create(2.0f, 90.0f);
    auto* copy = dynamic_cast<SBRotateXTo*>(rotate->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, rotate);
    EXPECT_EQ(copy->getDuration(), 2.0f);
    // The angle is set after the copy was made. Starting at 80, the halfway point to 90 is 85; a
    // start remembered from creation, when the node stood at 0, would give 45.
    node->setRotationSkewX(80.0f);
    node->runAction(copy);
    play(1.0f);
    EXPECT_FLOAT_EQ(node->getRotationSkewX(), 85.0f);
}

TEST_F(TimelineActionTest, EaseInstantShowsTheEndOnTheFirstFrameAndLastsTheInnerDuration)
{
    node->runAction(SBEaseInstant::create(MoveTo::create(1.0f, Vec2(100, 50))));
    tick(0.0f);
    EXPECT_EQ(node->getPosition(), Vec2(100, 50));
    // Only the movement is instant: at 0.9 s the action still counts as running, and at 1.1 s it
    // has outlived the inner second.
    advance(0.9f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
    advance(0.2f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

TEST_F(TimelineActionTest, EaseInstantClonesShareTheInnerActionAndNeedOne)
{
    auto* inner = MoveBy::create(1.0f, Vec2(10, 0));
    auto* ease = SBEaseInstant::create(inner);
    auto* a = ease->clone();
    auto* b = ease->clone();
    EXPECT_EQ(a->getInnerAction(), inner);
    EXPECT_EQ(b->getInnerAction(), inner);

    // Reversing builds a new inner action: a move by (10, 0) becomes one by (-10, 0), and the
    // wrapper shows its end on the first step.
    auto* reversed = ease->reverse();
    ASSERT_NE(reversed, nullptr);
    EXPECT_NE(reversed->getInnerAction(), inner);
    node->runAction(reversed);
    tick(0.0f);
    EXPECT_EQ(node->getPosition(), Vec2(-10, 0));

    // Without an inner action there is nothing to wrap, and create returns null.
    EXPECT_EQ(SBEaseInstant::create(nullptr), nullptr);
}

TEST_F(TimelineActionTest, SoundEffectPlaysOnceAtPlainPitchPanAndGain)
{
    // The settings differ from the plain ones on purpose of the check below: the engine is
    // expected to receive pitch 1, pan 0 and gain 1 whatever the action holds.
    node->runAction(SBSoundEffect::create("drum.wav", 2.0f, 0.5f, 0.25f));
    tick(0.0f);
    // A second step would record a second effect if the action were still running.
    tick(0.1f);
    ASSERT_EQ(audio->effects.size(), 1u);
    const auto& e = audio->effects[0];
    EXPECT_EQ(e.file, "drum.wav");
    EXPECT_FALSE(e.loop);
    EXPECT_EQ(e.pitch, 1.0f);
    EXPECT_EQ(e.pan, 0.0f);
    EXPECT_EQ(e.gain, 1.0f);
}

TEST_F(TimelineActionTest, OnlyTheInstantActionsReverseAsCopies)
{
    // These actions know only their destination, not where they began, and answer null; callers
    // have to expect that.
    EXPECT_EQ(SBRotateTo::create(1, 90)->reverse(), nullptr);
    EXPECT_EQ(SBRotateXTo::create(1, 90)->reverse(), nullptr);
    EXPECT_EQ(SBRotateYTo::create(1, 90)->reverse(), nullptr);

    auto* sound = SBSoundEffect::create("drum.wav", 2.0f, 0.5f, 0.25f);
    // The copies keep the pitch, pan and gain they were given, even though playing does not pass
    // them on.
    for (SBSoundEffect* copy : {sound->reverse(), sound->clone()}) {
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, sound);
        EXPECT_EQ(copy->getSoundFile(), "drum.wav");
        EXPECT_EQ(copy->getPitch(), 2.0f);
        EXPECT_EQ(copy->getPan(), 0.5f);
        EXPECT_EQ(copy->getGain(), 0.25f);
    }
}

TEST_F(TimelineActionTest, SpriteFrameChangeOnANodeThatIsNoSpriteDoesNothing)
{
    node->runAction(SBSetSpriteFrame::create(nullptr));
    tick(0.0f);
    // The action must also end and be removed, not wait for a sprite.
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

} // namespace
} // namespace scenebuilder_timeline_action_test

} // namespace fw::test
