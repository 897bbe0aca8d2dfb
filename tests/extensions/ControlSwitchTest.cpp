// The switch: setOn sends even when unchanged, a tap toggles it through a
// short slide, a drag snaps to the side it ends on, the strip stops at its
// ends, disabling dims it, and the mask clips what it draws.
#include "extensions/controls/ControlSwitch.h"
#include "2d/actions/ActionTween.h"
#include "2d/text/Label.h"
#include "ControlTestSupport.h"

namespace fw::test {
namespace {

using extension::ControlSwitch;
using extension::ControlSwitchSprite;
using Code = EventTouch::EventCode;

const Color4B kOn(0, 255, 0, 255);
const Color4B kOff(255, 0, 0, 255);

class ControlSwitchTest : public ControlSceneTest {
protected:
    // A 40 x 20 mask, on and off pictures of its size and a 20-point
    // thumb: the strip runs from -30 (off) to 0 (on). On the scene the
    // switch spans x 12 to 52 and y 22 to 42 of the view.
    static ControlSwitch* make(bool labels = false)
    {
        return ControlSwitch::create(solidSprite(40, 20, Color4B::WHITE), solidSprite(40, 20, kOn),
                                     solidSprite(40, 20, kOff), solidSprite(20, 20, Color4B(0, 0, 255, 255)),
                                     labels ? Label::createWithSystemFont("On", "Arial", 8) : nullptr,
                                     labels ? Label::createWithSystemFont("Off", "Arial", 8) : nullptr);
    }
    static float slider(ControlSwitch* control) { return control->getSwitchSprite()->getSliderXPosition(); }
    // Until any slide has surely ended.
    void settle() { frames(20); }
};

TEST_F(ControlSwitchTest, SetOnMovesTheStripAndAlwaysSends)
{
    ControlSwitch* control = make();
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->isOn());
    EXPECT_TRUE(near(control->getContentSize(), Size(40, 20)));
    EXPECT_EQ(control->getSwitchSprite()->getOffPosition(), -30.0f);
    EXPECT_EQ(slider(control), 0.0f);
    Reading reading([control] { return control->isOn() ? 1 : 0; });
    reading.follow(control);
    control->setOn(true);
    control->setOn(false);
    EXPECT_EQ(slider(control), -30.0f);
    control->setOn(false);
    EXPECT_EQ(reading.values, (std::vector<double>{1, 0, 0}));
    EXPECT_EQ(ControlSwitch::create(nullptr, solidSprite(4, 4, kOn), solidSprite(4, 4, kOff), solidSprite(4, 4, kOn)),
              nullptr);
    EXPECT_EQ(ControlSwitchSprite::create(nullptr, solidSprite(4, 4, kOn), solidSprite(4, 4, kOff),
                                          solidSprite(4, 4, kOn), nullptr, nullptr),
              nullptr);
}

TEST_F(ControlSwitchTest, TheStripStopsAtItsEnds)
{
    ControlSwitch* control = make(true);
    ControlSwitchSprite* strip = control->getSwitchSprite();
    struct Case {
        float to, at;
    } cases[] = {{-100, -30}, {-30, -30}, {-12, -12}, {0, 0}, {25, 0}};
    for (const Case& c : cases) {
        strip->setSliderXPosition(c.to);
        EXPECT_EQ(strip->getSliderXPosition(), c.at);
        // Everything slides together.
        EXPECT_EQ(strip->getOnSprite()->getPositionX(), 20 + c.at);
        EXPECT_EQ(strip->getOffSprite()->getPositionX(), 60 + c.at);
        EXPECT_EQ(strip->getThumbSprite()->getPositionX(), 40 + c.at);
        EXPECT_FLOAT_EQ(strip->getOnLabel()->getPositionX(), 20 + c.at - 20.0f / 6);
        EXPECT_FLOAT_EQ(strip->getOffLabel()->getPositionX(), 60 + c.at + 20.0f / 6);
    }
    strip->updateTweenAction(-5, "any key");
    EXPECT_EQ(strip->getSliderXPosition(), -5.0f);
}

TEST_F(ControlSwitchTest, ATapTogglesThroughAShortSlide)
{
    ControlSwitch* control = shownAt(make(), Vec2(32, 32));
    Reading reading([control] { return control->isOn() ? 1 : 0; });
    reading.follow(control);
    Touch finger;
    touch(finger, Code::BEGAN, Vec2(32, 32));
    EXPECT_EQ(control->getSwitchSprite()->getThumbSprite()->getColor(), Color3B(166, 166, 166));
    EXPECT_TRUE(reading.values.empty());
    touch(finger, Code::ENDED, Vec2(32, 32));
    EXPECT_EQ(reading.values, (std::vector<double>{0}));
    EXPECT_EQ(control->getSwitchSprite()->getThumbSprite()->getColor(), Color3B::WHITE);
    ASSERT_EQ(control->getSwitchSprite()->getNumberOfRunningActions(), 1);
    frame(0.0); // the slide starts
    frame(0.1);
    EXPECT_NEAR(slider(control), -15.0f, 0.5f);
    settle();
    EXPECT_EQ(slider(control), -30.0f);

    gesture({{Code::BEGAN, Vec2(32, 32)}, {Code::ENDED, Vec2(32, 32)}});
    settle();
    EXPECT_TRUE(control->isOn());
    EXPECT_EQ(slider(control), 0.0f);
}

TEST_F(ControlSwitchTest, ADragSnapsToTheSideItEndsOn)
{
    flat();
    struct Case {
        const char* what;
        bool startOn;
        Code end;
        float endX; // in the view; the middle of the switch is at 32
        bool on;
    } cases[] = {
        {"left of the middle", true, Code::ENDED, 31, false},
        {"at the middle", false, Code::ENDED, 32, true},
        {"right of the middle", false, Code::ENDED, 50, true},
        {"back where it started", false, Code::ENDED, 20, false},
        {"cancelled left of the middle", true, Code::CANCELLED, 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlSwitch* control = shownAt(make(), Vec2(32, 32));
        control->setOn(c.startOn);
        Reading reading([control] { return control->isOn() ? 1 : 0; });
        reading.follow(control);
        Touch finger;
        touch(finger, Code::BEGAN, Vec2(20, 32));
        touch(finger, Code::MOVED, Vec2(c.endX, 32));
        EXPECT_TRUE(control->hasMoved());
        touch(finger, c.end, Vec2(c.endX, 32));
        EXPECT_EQ(control->isOn(), c.on);
        EXPECT_EQ(reading.values.size(), 1u);
        settle();
        EXPECT_EQ(slider(control), c.on ? 0.0f : -30.0f);
        control->removeFromParent();
    }
}

TEST_F(ControlSwitchTest, TheStripFollowsTheFinger)
{
    flat();
    ControlSwitch* control = shownAt(make(), Vec2(32, 32));
    Touch finger;
    touch(finger, Code::BEGAN, Vec2(40, 32));
    touch(finger, Code::MOVED, Vec2(30, 32));
    EXPECT_EQ(slider(control), -10.0f);
    touch(finger, Code::MOVED, Vec2(0, 32));
    EXPECT_EQ(slider(control), -30.0f);
    touch(finger, Code::MOVED, Vec2(63, 32));
    EXPECT_EQ(slider(control), 0.0f);
    touch(finger, Code::ENDED, Vec2(63, 32));
}

TEST_F(ControlSwitchTest, DisablingDimsItAndKeepsTheState)
{
    ControlSwitch* control = shownAt(make(), Vec2(32, 32));
    control->setEnabled(false);
    EXPECT_FALSE(control->isEnabled());
    EXPECT_EQ(control->getState(), Control::NORMAL);
    EXPECT_EQ(control->getSwitchSprite()->getOpacity(), 128);
    gesture({{Code::BEGAN, Vec2(32, 32)}, {Code::ENDED, Vec2(32, 32)}});
    EXPECT_TRUE(control->isOn());
    control->setEnabled(true);
    EXPECT_EQ(control->getSwitchSprite()->getOpacity(), 255);
}

TEST_F(ControlSwitchTest, TheMaskClipsTheStrip)
{
    ControlSwitch* control = shownAt(make(), Vec2(32, 32));
    frames();
    // On: the on picture fills the mask; the off picture beyond it is cut.
    EXPECT_TRUE(about(at(16, 32), Pixel{0, 255, 0, 255}));
    EXPECT_TRUE(about(at(56, 32), Pixel{0, 0, 0, 255}));
    control->setOn(false);
    frames();
    // Off: the thumb at the left (x 12 to 32 of the view), the off
    // picture after it.
    EXPECT_TRUE(about(at(16, 32), Pixel{0, 0, 255, 255}));
    EXPECT_TRUE(about(at(46, 32), Pixel{255, 0, 0, 255}));
    EXPECT_TRUE(about(at(8, 32), Pixel{0, 0, 0, 255}));
}

} // namespace
} // namespace fw::test
