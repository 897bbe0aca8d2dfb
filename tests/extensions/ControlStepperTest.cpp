// The stepper: a tap steps on the half it ends on, holding repeats the step
// on an accelerating rhythm, the signs grey out at the limits, wrapping
// carries the value around, and a cancelled or leaving touch stops the
// repeat.
#include "extensions/controls/ControlStepper.h"
#include "2d/text/Label.h"
#include "ControlTestSupport.h"

namespace fw::test {
namespace {

using extension::ControlStepper;
using Code = EventTouch::EventCode;

// Drives the stepper with touches and timed frames and checks its value, the events it sends and
// the colours of its halves and signs. A touch on a half that can step tints it and starts a
// repeat clock, which the frames advance; the end of the touch stops the clock and steps once more
// on the half under the finger. Order therefore matters: hold must run before ticks, because its
// frame starts the clock that ticks counts from. Signs turn grey at a limit, and halves are tinted
// while touched.
const Color3B kActive(55, 55, 55);
const Color3B kAtLimit(147, 147, 147);
const Color3B kTouched(166, 166, 166);
const Vec2 kMinus(22, 32);
const Vec2 kPlus(42, 32);
const Vec2 kAway(60, 60);

class ControlStepperTest : public ControlSceneTest {
protected:
    // Two 20-point halves; on the scene the minus half spans x 12 to 32 of
    // the view, the plus half 32 to 52, both y 22 to 42.
    static ControlStepper* make()
    {
        return ControlStepper::create(solidSprite(20, 20, Color4B::WHITE), solidSprite(20, 20, Color4B::WHITE));
    }
    ControlStepper* shown()
    {
        ControlStepper* stepper = shownAt(make(), Vec2(32, 32));
        frames(); // the scene runs it
        return stepper;
    }
    // Starts a hold: the first frame after scheduling only starts the
    // repeat's clock.
    void hold(Touch& finger, const Vec2& at)
    {
        touch(finger, Code::BEGAN, at);
        frame(0.1);
    }
    // Runs to the first repeat tick (0.45 s after the clock starts), then
    // one frame per following tick; the value after each tick.
    std::vector<double> ticks(ControlStepper* stepper, int count)
    {
        std::vector<double> values;
        // The clock stands at 0.44 s here, just short of the first tick, and the next 0.02 s takes
        // it past 0.45 s.
        frame(0.44);
        // The stepper must start at 0, so this helper does not suit one that was given another
        // value.
        EXPECT_EQ(stepper->getValue(), 0.0) << "no tick before 0.45 s";
        frame(0.02);
        values.push_back(stepper->getValue());
        // Counts from 1 because the first tick's value is already in the list; one frame of 0.15 s
        // covers one tick.
        for (int i = 1; i < count; ++i) {
            frame(0.15);
            values.push_back(stepper->getValue());
        }
        return values;
    }
};

TEST_F(ControlStepperTest, StartsAtZeroOfAHundredWithTheMinusSignGreyedOut)
{
    ControlStepper* stepper = make();
    ASSERT_NE(stepper, nullptr);
    EXPECT_TRUE(near(stepper->getContentSize(), Size(40, 20)));
    EXPECT_EQ(stepper->getValue(), 0.0);
    EXPECT_TRUE(stepper->isContinuous());
    EXPECT_EQ(stepper->getMinusLabel()->getString(), "-");
    EXPECT_EQ(stepper->getPlusLabel()->getString(), "+");
    EXPECT_EQ(stepper->getMinusLabel()->getSystemFontName(), "CourierNewPSMT");
    EXPECT_EQ(stepper->getMinusLabel()->getSystemFontSize(), 40.0f);
    EXPECT_EQ(stepper->getMinusLabel()->getParent(), stepper->getMinusSprite());
    // The centre of the right half: 20 points of minus half plus 10, at half the height.
    EXPECT_EQ(stepper->getPlusSprite()->getPosition(), Vec2(30, 10));
    EXPECT_EQ(ControlStepper::create(nullptr, solidSprite(20, 20, Color4B::WHITE)), nullptr);
}

// A sign turns grey when its half cannot step. With wrapping both halves can step at either limit,
// so neither sign does.
TEST_F(ControlStepperTest, TheSignsGreyOutAtTheLimitsUnlessWrapping)
{
    struct Case {
        double value;
        bool wraps;
        Color3B minus, plus;
    } cases[] = {
        {0, false, kAtLimit, kActive}, {50, false, kActive, kActive}, {100, false, kActive, kAtLimit},
        {100, true, kActive, kActive}, {0, true, kActive, kActive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << (c.wraps ? " wrapping" : ""));
        ControlStepper* stepper = make();
        stepper->setWraps(c.wraps);
        stepper->setValue(c.value);
        EXPECT_EQ(stepper->getMinusLabel()->getColor(), c.minus);
        EXPECT_EQ(stepper->getPlusLabel()->getColor(), c.plus);
    }
}

// Repeated steps stay silent: the flag has no setter, only a subclass
// reaches it.
class QuietStepper : public ControlStepper {
public:
    static QuietStepper* create()
    {
        auto* stepper = new QuietStepper();
        stepper->initWithMinusSpriteAndPlusSprite(solidSprite(20, 20, Color4B::WHITE),
                                                  solidSprite(20, 20, Color4B::WHITE));
        // Cleared after the init call, so that nothing done there can set it again.
        stepper->_continuous = false;
        stepper->autorelease();
        return stepper;
    }
};

TEST_F(ControlStepperTest, HoldingPlusStepsFasterAndFaster)
{
    for (bool continuous : {true, false}) {
        SCOPED_TRACE(continuous ? "continuous" : "not continuous");
        ControlStepper* stepper = shownAt(continuous ? make() : QuietStepper::create(), Vec2(32, 32));
        frames();
        Reading reading([stepper] { return stepper->getValue(); });
        reading.follow(stepper);
        Touch finger;
        hold(finger, kPlus);
        EXPECT_EQ(stepper->getPlusSprite()->getColor(), kTouched);
        // In the first twelve ticks every third one steps, starting with the first, so the value
        // reaches 4 at the tenth tick. From the thirteenth tick on each one steps, giving 5, 6 and
        // 7.
        EXPECT_EQ(ticks(stepper, 15), (std::vector<double>{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 6, 7}));
        touch(finger, Code::ENDED, kPlus);
        // Lifting the finger on the half adds a step of its own to the seven from the repeat.
        EXPECT_EQ(stepper->getValue(), 8.0);
        EXPECT_EQ(stepper->getPlusSprite()->getColor(), Color3B::WHITE);
        if (continuous) {
            EXPECT_EQ(reading.values, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
        } else {
            // Without the continuous flag the seven repeated steps change the value silently, and
            // the single event comes with the end of the touch.
            EXPECT_EQ(reading.values, (std::vector<double>{8}));
        }
        // The repeat has stopped.
        frame(1.0);
        EXPECT_EQ(stepper->getValue(), 8.0);
        stepper->removeFromParent();
    }
}

// Stepping past a limit is held or wrapped: 100 plus 1 stays 100, or becomes 0 with wrapping, and
// 0 minus 1 becomes 100. One event goes out even when the value stays the same.
TEST_F(ControlStepperTest, ATapStepsOnceAtItsEnd)
{
    struct Case {
        const char* what;
        bool wraps;
        double start;
        Vec2 at;
        double value;
        size_t events;
    } cases[] = {
        {"plus", false, 10, kPlus, 11, 1},
        {"minus", false, 10, kMinus, 9, 1},
        {"plus at the maximum", false, 100, kPlus, 100, 1},
        {"minus at the minimum", false, 0, kMinus, 0, 1},
        {"plus at the maximum, wrapping", true, 100, kPlus, 0, 1},
        {"minus at the minimum, wrapping", true, 0, kMinus, 100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlStepper* stepper = shown();
        stepper->setWraps(c.wraps);
        stepper->setValue(c.start);
        Reading reading([stepper] { return stepper->getValue(); });
        reading.follow(stepper);
        Touch finger;
        // No frame runs between the start and the end of the touch, so the repeat adds nothing and
        // the one step comes from the end.
        touch(finger, Code::BEGAN, c.at);
        EXPECT_EQ(stepper->getValue(), c.start) << "nothing at the start";
        touch(finger, Code::ENDED, c.at);
        EXPECT_EQ(stepper->getValue(), c.value);
        EXPECT_EQ(reading.values.size(), c.events);
        stepper->removeFromParent();
    }
}

TEST_F(ControlStepperTest, AtALimitTheHeldHalfDoesNotRepeat)
{
    ControlStepper* stepper = shown();
    stepper->setValue(100);
    Touch finger;
    hold(finger, kPlus);
    // No tint appears, since plus cannot step at the maximum of 100.
    EXPECT_EQ(stepper->getPlusSprite()->getColor(), Color3B::WHITE);
    frame(3.0);
    EXPECT_EQ(stepper->getValue(), 100.0);
    // Now plus could step, but whether the half repeats was settled when the touch began, so more
    // time changes nothing.
    stepper->setValue(50);
    frame(0.5);
    EXPECT_EQ(stepper->getValue(), 50.0) << "the touched part is kept from the start";
    // The end looks at where the finger is and at the present value, so it steps even though the
    // hold did not repeat.
    touch(finger, Code::ENDED, kPlus);
    EXPECT_EQ(stepper->getValue(), 51.0);
}

// With wrapping, a value pushed out by a new limit goes to the opposite one: 10 is below 10.5 and
// becomes the maximum, 100. Then 100 is above the new maximum of 99.5 and becomes the minimum,
// 10.5.
TEST_F(ControlStepperTest, WrappingCarriesAValueBelowTheMinimumToTheMaximum)
{
    ControlStepper* stepper = make();
    stepper->setWraps(true);
    stepper->setValue(10);
    stepper->setMinimumValue(10.5);
    EXPECT_EQ(stepper->getValue(), 100.0);
    stepper->setMaximumValue(99.5);
    EXPECT_EQ(stepper->getValue(), 10.5);
}

TEST_F(ControlStepperTest, LeavingOrCancellingStopsTheRepeat)
{
    for (Code stop : {Code::MOVED, Code::CANCELLED}) {
        SCOPED_TRACE(stop == Code::MOVED ? "left" : "cancelled");
        ControlStepper* stepper = shown();
        Touch finger;
        hold(finger, kPlus);
        // Enough for the first tick, so the repeat is known to be running before it is stopped.
        frame(0.46);
        EXPECT_EQ(stepper->getValue(), 1.0);
        touch(finger, stop, kAway);
        EXPECT_EQ(stepper->getPlusSprite()->getColor(), Color3B::WHITE);
        // Two seconds would hold several more steps if the repeat were still running.
        frame(2.0);
        EXPECT_EQ(stepper->getValue(), 1.0);
        if (stop == Code::MOVED) {
            touch(finger, Code::ENDED, kAway);
            EXPECT_EQ(stepper->getValue(), 1.0) << "an end outside steps nothing";
        }
        stepper->removeFromParent();
    }
}

TEST_F(ControlStepperTest, TouchingAHalfTintsItWhenItCanStep)
{
    ControlStepper* stepper = shown();
    // At 50 both halves can step, so both can take the tint as the finger moves across.
    stepper->setValue(50);
    Touch finger;
    touch(finger, Code::BEGAN, kMinus);
    EXPECT_EQ(stepper->getMinusSprite()->getColor(), kTouched);
    EXPECT_EQ(stepper->getPlusSprite()->getColor(), Color3B::WHITE);
    touch(finger, Code::MOVED, kPlus);
    EXPECT_EQ(stepper->getMinusSprite()->getColor(), Color3B::WHITE);
    EXPECT_EQ(stepper->getPlusSprite()->getColor(), kTouched);
    touch(finger, Code::ENDED, kPlus);
    // The step goes up, on the half where the touch ended, although it began on minus.
    EXPECT_EQ(stepper->getValue(), 51.0);
}

} // namespace
} // namespace fw::test
