// The slider: values clamped to the limits and sent on every change, the
// limits pushing each other apart, touches mapped along the track inside
// the allowed range, the thumbs swapped while dragging and the progress
// bar cut at the thumb.
#include <cmath>

#include "ControlTestSupport.h"
#include "extensions/controls/ControlSlider.h"

namespace fw::test {
namespace {

using extension::ControlSlider;
using Code = EventTouch::EventCode;

// Checks the slider's value and limits through its setters, then its touch handling and its
// drawing on the scene. A claimed touch turns its x position into a value along the track, holds
// that to the allowed range and sends it; the thumb and the width of the progress bar follow the
// value. While a drag lasts, the selected thumb stands in for the normal one, and an end or a
// cancel swaps them back. Touch points are in view coordinates, so the track's left end is at 12.
class ControlSliderTest : public ControlSceneTest {
protected:
    // A 40-point track with a 10-point thumb; on the scene it spans x 12
    // to 52 and y 27 to 37 of the view.
    static ControlSlider* make()
    {
        return ControlSlider::create(solidSprite(40, 10, Color4B(80, 80, 80, 255)),
                                     solidSprite(40, 10, Color4B(0, 200, 0, 255)), solidSprite(10, 10, Color4B::WHITE));
    }
};

TEST_F(ControlSliderTest, SetValueClampsAndAlwaysSends)
{
    ControlSlider* slider = make();
    ASSERT_NE(slider, nullptr);
    EXPECT_TRUE(near(slider->getContentSize(), Size(40, 10)));
    EXPECT_EQ(slider->getMinimumValue(), 0.0f);
    EXPECT_EQ(slider->getMaximumValue(), 1.0f);
    Reading reading([slider] { return slider->getValue(); });
    reading.follow(slider);
    // Setting 1 twice must give two events, as setValue does not filter out unchanged values.
    for (float value : {0.5f, -2.0f, 7.0f, 1.0f, 1.0f}) {
        slider->setValue(value);
    }
    EXPECT_EQ(reading.values, (std::vector<double>{0.5, 0, 1, 1, 1}));
}

// A limit that meets or crosses the other pushes it one unit away: minimum 5 makes the maximum 6,
// and maximum 0 at minimum 0 makes the minimum -1. The value then goes to the nearest limit, so
// 0.9 becomes 0.75, where the potentiometer would jump to the opposite end.
TEST_F(ControlSliderTest, LimitsPushEachOtherApartAndHoldTheValue)
{
    struct Case {
        const char* what;
        float minimum;
        float maximum; // applied after the minimum; NAN: not applied
        float value;
        float expectedMinimum, expectedMaximum, expectedValue;
    } cases[] = {
        {"minimum above the maximum", 5, NAN, 0.5f, 5, 6, 5},
        {"maximum at the minimum", NAN, 0, 0.5f, -1, 0, 0},
        {"within", 0.25f, 0.75f, 0.9f, 0.25f, 0.75f, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlSlider* slider = make();
        slider->setValue(c.value);
        // NAN compares unequal even to itself, so isnan is needed to recognise it.
        if (!std::isnan(c.minimum)) {
            slider->setMinimumValue(c.minimum);
            // Setting a limit also resets the allowed limit on the same side.
            EXPECT_EQ(slider->getMinimumAllowedValue(), c.minimum);
        }
        if (!std::isnan(c.maximum)) {
            slider->setMaximumValue(c.maximum);
            EXPECT_EQ(slider->getMaximumAllowedValue(), c.maximum);
        }
        EXPECT_EQ(slider->getMinimumValue(), c.expectedMinimum);
        EXPECT_EQ(slider->getMaximumValue(), c.expectedMaximum);
        EXPECT_EQ(slider->getValue(), c.expectedValue);
    }
}

TEST_F(ControlSliderTest, DisablingDimsTheThumb)
{
    ControlSlider* slider = make();
    slider->setEnabled(false);
    EXPECT_EQ(slider->getThumbSprite()->getOpacity(), 128);
    EXPECT_EQ(slider->getState(), Control::DISABLED);
    slider->setEnabled(true);
    EXPECT_EQ(slider->getThumbSprite()->getOpacity(), 255);
}

TEST_F(ControlSliderTest, ADragSendsAtItsStartOnEachMoveAndAtItsEnd)
{
    flat();
    ControlSlider* slider = shownAt(make(), Vec2(32, 32));
    Reading reading([slider] { return slider->getValue(); });
    reading.follow(slider);

    Touch finger;
    // The value is the distance from the left end over the track's length: (22 - 12) / 40 = 0.25,
    // and x 42 later gives 0.75.
    touch(finger, Code::BEGAN, Vec2(22, 32));
    EXPECT_TRUE(slider->isSelected());
    EXPECT_FALSE(slider->getThumbSprite()->isVisible());
    EXPECT_TRUE(slider->getSelectedThumbSprite()->isVisible());
    // The slider was made from three sprites, without one for the selected thumb; it still has
    // one, told apart by its grey tint.
    EXPECT_EQ(slider->getSelectedThumbSprite()->getColor(), Color3B(166, 166, 166));
    touch(finger, Code::MOVED, Vec2(42, 40)); // above the track: only x counts
    // The normal thumb keeps moving while hidden, so it is in the right place when the drag ends.
    // In the slider's space x is 42 - 12 = 30.
    EXPECT_FLOAT_EQ(slider->getThumbSprite()->getPositionX(), 30);
    EXPECT_FLOAT_EQ(slider->getProgressSprite()->getTextureRect().size.width, 30);
    touch(finger, Code::ENDED, Vec2(42, 40));
    // The end sends the value once more although it has not changed since the move.
    EXPECT_EQ(reading.values, (std::vector<double>{0.25, 0.75, 0.75}));
    EXPECT_FALSE(slider->isSelected());
    EXPECT_TRUE(slider->getThumbSprite()->isVisible());
    EXPECT_FALSE(slider->getSelectedThumbSprite()->isVisible());
}

// The touch area reaches 5 points, half the thumb's width, past both ends of the track, so x 7 and
// 57 are claimed and held to 0 and 1. Under allowed limits 0.2 and 0.6, x 14 would give 0.05 and
// is raised to 0.2. With crossed limits the middle would give 0.5, and the allowed minimum
// decides.
TEST_F(ControlSliderTest, TouchesMapAlongTheTrackInsideTheAllowedRange)
{
    flat();
    struct Case {
        const char* what;
        float minimumAllowed, maximumAllowed;
        Vec2 at;
        bool claimed;
        float value;
    } cases[] = {
        {"left end of the widened area", 0, 1, {7, 32}, true, 0},
        {"right end of the widened area", 0, 1, {57, 32}, true, 1},
        {"past the widened area", 0, 1, {6, 32}, false, 0.5f},
        {"below the slider", 0, 1, {32, 26}, false, 0.5f},
        {"below the allowed minimum", 0.2f, 0.6f, {14, 32}, true, 0.2f},
        {"above the allowed maximum", 0.2f, 0.6f, {50, 32}, true, 0.6f},
        {"crossed allowed limits: the minimum wins", 0.7f, 0.3f, {32, 32}, true, 0.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlSlider* slider = shownAt(make(), Vec2(32, 32));
        // A refused touch must leave this value, so it differs from what the ends of the track
        // would give.
        slider->setValue(0.5f);
        slider->setMinimumAllowedValue(c.minimumAllowed);
        slider->setMaximumAllowedValue(c.maximumAllowed);
        Touch finger;
        touch(finger, Code::BEGAN, c.at);
        EXPECT_EQ(slider->isSelected(), c.claimed);
        EXPECT_FLOAT_EQ(slider->getValue(), c.value);
        touch(finger, Code::ENDED, c.at);
        // Takes the slider off the scene so that it cannot claim the next case's touch.
        slider->removeFromParent();
    }
}

TEST_F(ControlSliderTest, ACancelledDragEndsLikeAnEndedOne)
{
    flat();
    ControlSlider* slider = shownAt(make(), Vec2(32, 32));
    Touch finger;
    touch(finger, Code::BEGAN, Vec2(22, 32));
    touch(finger, Code::CANCELLED, Vec2(22, 32));
    EXPECT_FALSE(slider->isSelected());
    EXPECT_TRUE(slider->getThumbSprite()->isVisible());
    EXPECT_FALSE(slider->getSelectedThumbSprite()->isVisible());
}

TEST_F(ControlSliderTest, MissingSpritesLeaveABareSlider)
{
    ControlSlider* slider =
        ControlSlider::create(solidSprite(40, 10, Color4B::WHITE), nullptr, solidSprite(10, 10, Color4B::WHITE));
    // One missing sprite is enough to leave out the others too, yet create does not return null.
    // Setting a value must therefore work without a thumb or a bar.
    ASSERT_NE(slider, nullptr);
    slider->setValue(0.5f);
    EXPECT_TRUE(slider->getChildren().empty());
    EXPECT_EQ(ControlSlider::create("no-such-track.png", "no-such-bar.png", "no-such-thumb.png")->getChildren().size(),
              0u);
}

TEST_F(ControlSliderTest, TheProgressBarShowsUpToTheThumb)
{
    ControlSlider* slider = shownAt(make(), Vec2(32, 32));
    slider->setValue(0.5f);
    frames();
    // The bar (green) from the track's left end to the thumb (white) at the
    // middle, the bare track (grey) after it.
    EXPECT_TRUE(about(at(14, 32), Pixel{0, 200, 0, 255}));
    // The thumb is 10 points wide and covers x 27 to 37, so the samples at 14 and 46 lie clear of
    // it on either side.
    EXPECT_TRUE(about(at(32, 32), Pixel{255, 255, 255, 255}));
    EXPECT_TRUE(about(at(46, 32), Pixel{80, 80, 80, 255}));
}

} // namespace
} // namespace fw::test
