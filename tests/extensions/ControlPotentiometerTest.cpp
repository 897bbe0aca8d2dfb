// The knob: turning a finger around the centre moves the value by the
// angle turned, a turn through the bottom stays a small one, the limits
// make the value jump, and only touches strictly inside the inscribed
// circle start a turn.
#include <cmath>

#include "2d/nodes/ProgressTimer.h"
#include "ControlTestSupport.h"
#include "extensions/controls/ControlPotentiometer.h"

namespace fw::test {
namespace {

using extension::ControlPotentiometer;
using Code = EventTouch::EventCode;

// Builds a knob from plain sprites and checks its value, timer and thumb, first through setters
// and then through touches given in view coordinates. A touch that begins inside the circle
// selects the knob without changing the value; moves then add the angle turned since the previous
// point, and an end or a cancel deselects it. Tests that touch the knob use shown, which puts it
// on the scene, while the setter tests work on a knob outside it.
class ControlPotentiometerTest : public ControlSceneTest {
protected:
    // A 40-point knob whose centre (the timer's position) is (20, 20) in
    // its space; on the scene at (12, 12), the centre is (32, 32) of the
    // view.
    static ControlPotentiometer* make()
    {
        ProgressTimer* timer = ProgressTimer::create(solidSprite(40, 40, Color4B(0, 200, 0, 255)));
        timer->setPosition(20, 20);
        Sprite* track = solidSprite(40, 40, Color4B(80, 80, 80, 255));
        track->setPosition(20, 20);
        auto* knob = new ControlPotentiometer();
        knob->initWithTrackSprite_ProgressTimer_ThumbSprite(track, timer, solidSprite(6, 16, Color4B::WHITE));
        // This hands the reference from new to the autorelease pool, so callers must not release
        // the knob.
        knob->autorelease();
        return knob;
    }
    ControlPotentiometer* shown()
    {
        flat();
        return shownAt(make(), Vec2(12, 12));
    }
};

TEST_F(ControlPotentiometerTest, ValueDrivesTheTimerAndTheThumb)
{
    ControlPotentiometer* knob = make();
    ASSERT_NE(knob, nullptr);
    EXPECT_TRUE(near(knob->getContentSize(), Size(40, 40)));
    EXPECT_EQ(knob->getThumbSprite()->getPosition(), Vec2(20, 20));
    EXPECT_EQ(knob->getThumbSprite()->getLocalZOrder(), 2);
    EXPECT_EQ(knob->getProgressTimer()->getLocalZOrder(), 1);
    Reading reading([knob] { return knob->getValue(); });
    reading.follow(knob);
    // The value is held to the default limits 0 and 1, so 2 becomes 1 and -1 becomes 0. The final
    // 0 changes nothing and still sends an event.
    for (float value : {0.25f, 2.0f, -1.0f, 0.0f}) {
        knob->setValue(value);
    }
    EXPECT_EQ(reading.values, (std::vector<double>{0.25, 1, 0, 0}));
    knob->setValue(0.25f);
    EXPECT_FLOAT_EQ(knob->getProgressTimer()->getPercentage(), 25);
    // A full range is a full turn: 0.25 * 360 = 90 degrees.
    EXPECT_FLOAT_EQ(knob->getThumbSprite()->getRotation(), 90);
}

// A new minimum sets the value to the maximum, and a new maximum sets it to the minimum, even
// where the old value was within reach: with minimum 0.5, 0.3 becomes 1 and not 0.5. A limit that
// crosses the other pushes it away: minimum 2 makes the maximum 2 + 1 = 3, and maximum -1 makes
// the minimum -2.
TEST_F(ControlPotentiometerTest, LimitsMakeTheValueJump)
{
    ControlPotentiometer* knob = make();
    knob->setValue(0.3f);
    knob->setMinimumValue(0.5f);
    EXPECT_EQ(knob->getValue(), 1.0f);
    knob->setMaximumValue(0.8f);
    EXPECT_EQ(knob->getValue(), 0.5f);
    knob->setMinimumValue(2.0f);
    EXPECT_EQ(knob->getMaximumValue(), 3.0f);
    EXPECT_EQ(knob->getValue(), 3.0f);
    knob->setMaximumValue(-1.0f);
    EXPECT_EQ(knob->getMinimumValue(), -2.0f);
    EXPECT_EQ(knob->getValue(), -2.0f);
}

TEST_F(ControlPotentiometerTest, TurningMovesTheValueByTheAngle)
{
    // Twice atan(0.1) is about 11.4 degrees, or 0.0317 of a turn.
    const float kSmall =
        static_cast<float>(2 * std::atan(0.1) / (2 * M_PI)); // the turn between x = -1 and 1 at distance 10
    struct Case {
        const char* what;
        float start;
        Vec2 from, to; // relative to the centre
        float value;
    } cases[] = {
        {"a quarter turn clockwise", 0, {0, 10}, {10, 0}, 0.25f},
        {"a quarter turn back, held at the minimum", 0, {0, 10}, {-10, 0}, 0},
        {"across the top, clockwise", 0.5f, {-1, 10}, {1, 10}, 0.5f + kSmall},
        {"across the bottom, clockwise", 0.5f, {1, -10}, {-1, -10}, 0.5f + kSmall},
        {"across the bottom, back", 0.5f, {-1, -10}, {1, -10}, 0.5f - kSmall},
    };
    // Only the change of angle counts, not where the finger is: at 0.5 the same small turn has the
    // same effect at the top and at the bottom, where a raw angle difference could come out as
    // nearly a whole turn.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlPotentiometer* knob = shown();
        knob->setValue(c.start);
        Reading reading([knob] { return knob->getValue(); });
        reading.follow(knob);
        const Vec2 centre(32, 32);
        Touch finger;
        touch(finger, Code::BEGAN, centre + c.from);
        EXPECT_TRUE(knob->isSelected());
        EXPECT_EQ(knob->getThumbSprite()->getColor(), Color3B(166, 166, 166));
        EXPECT_TRUE(reading.values.empty());
        touch(finger, Code::MOVED, centre + c.to);
        EXPECT_NEAR(knob->getValue(), c.value, 1e-4);
        // The move sends one event even when the value is held at the minimum and does not change.
        EXPECT_EQ(reading.values.size(), 1u);
        touch(finger, Code::ENDED, centre + c.to);
        EXPECT_FALSE(knob->isSelected());
        EXPECT_EQ(knob->getThumbSprite()->getColor(), Color3B::WHITE);
        // A knob left on the scene would lie under the next case's touches.
        knob->removeFromParent();
    }
}

TEST_F(ControlPotentiometerTest, OnlyTouchesInsideTheInscribedCircleStartATurn)
{
    struct Case {
        Vec2 at;
        bool claimed;
    } cases[] = {
        {{52, 32}, false}, {{32, 12}, false}, {{51.5f, 32}, true}, {{32, 32}, true}, {{50, 50}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        ControlPotentiometer* knob = shown();
        Touch finger;
        touch(finger, Code::BEGAN, c.at);
        EXPECT_EQ(knob->isSelected(), c.claimed);
        touch(finger, Code::ENDED, c.at);
        knob->removeFromParent();
    }
}

TEST_F(ControlPotentiometerTest, ACancelledTurnEndsAndDisablingDims)
{
    ControlPotentiometer* knob = shown();
    Touch finger;
    touch(finger, Code::BEGAN, Vec2(32, 42));
    touch(finger, Code::CANCELLED, Vec2(32, 42));
    EXPECT_FALSE(knob->isSelected());
    EXPECT_EQ(knob->getThumbSprite()->getColor(), Color3B::WHITE);

    knob->setEnabled(false);
    EXPECT_EQ(knob->getThumbSprite()->getOpacity(), 128);
    touch(finger, Code::BEGAN, Vec2(32, 42));
    EXPECT_FALSE(knob->isSelected());
    knob->setEnabled(true);
    EXPECT_EQ(knob->getThumbSprite()->getOpacity(), 255);
    // Missing images give no knob at all, whereas the slider's create returns an object without
    // children.
    EXPECT_EQ(ControlPotentiometer::create("no-such-track.png", "no-such-bar.png", "no-such-thumb.png"), nullptr);
}

} // namespace
} // namespace fw::test
