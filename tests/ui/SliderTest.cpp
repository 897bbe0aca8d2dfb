// The slider: the value's range, the value a touch gives by its place along
// the bar and the events a tap or a drag raises, the ball's press looks,
// slicing against ignore-size, the cut progress picture (read back on the
// screen), a maximum of 0, and cloning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Sprite.h"
#include "UiDrawTestSupport.h"
#include "base/ObjectFactory.h"
#include "ui/Scale9Sprite.h"
#include "ui/widgets/Slider.h"

namespace fw::test {
namespace {

using ui::Slider;
using Code = EventTouch::EventCode;

// Drives a slider by value and by touch, and checks its stored number, its ball, its progress
// picture and the events it raises. The set-up writes small pictures to a scratch folder. shown()
// builds a slider from them, puts it in the scene and sends both kinds of callback into one log,
// so their order relative to each other can be compared. over() turns a place along that slider
// into the scene point a touch needs. Tests of plain values or modes create a bare slider and stay
// out of the scene.
class SliderTest : public UiSceneTest {
protected:
    void SetUp() override
    {
        UiSceneTest::SetUp();
        // A skip in the base set-up ends just that function, so this one has to return by itself
        // before it writes pictures.
        if (IsSkipped()) {
            return;
        }
        bar = folder.png("bar.png", 40, 8, Color4B(0, 0, 255, 255));
        ball = folder.png("ball.png", 6, 6, Color4B(255, 255, 255, 255));
        pressedBall = folder.png("pressed.png", 6, 6, Color4B(255, 255, 0, 255));
        // Columns 0-9 red, 10-39 green: a quarter shows red alone.
        std::vector<unsigned char> rgba;
        // The bytes go in row by row, four to a pixel, so the picture takes 40 * 8 * 4 = 1280 of
        // them.
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 40; ++x) {
                const Color4B c = x < 10 ? Color4B(255, 0, 0, 255) : Color4B(0, 255, 0, 255);
                rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
            }
        }
        progress = folder.png("progress.png", 40, 8, rgba);
    }

    // A slider 200 long drawn at a quarter of its size from (4, 28), whose
    // events are logged.
    Slider* shown()
    {
        Slider* slider = Slider::create(bar, ball);
        slider->loadProgressBarTexture(progress);
        // Has to be off for the size of 200 x 8 to count; otherwise the slider keeps the bar
        // picture's 40 x 8.
        slider->ignoreContentAdaptWithSize(false);
        slider->setContentSize(Size(200, 8));
        slider->setAnchorPoint(Vec2(0, 0));
        slider->setPosition(4, 28);
        // The bar then covers x 4 to 54 and y 28 to 30 in the scene. That is why over() adds x / 4
        // and uses y 29, the middle of the bar: over(100) is (29, 29).
        slider->setScale(0.25f);
        scene->addChild(slider);
        // The event's number picks the name, so this list has to stay in the order of the enum.
        slider->addEventListener([this](Ref*, Slider::EventType type) {
            const char* names[] = {"PERCENT_CHANGED", "BALL_DOWN", "BALL_UP", "BALL_CANCELLED"};
            log.push_back(names[static_cast<int>(type)]);
        });
        // Writes to the same log as the listener above. Each slider event is therefore expected as
        // a pair, its name and then "event 0".
        slider->addGenericEventListener([this](Ref*, int code) { log.push_back("event " + std::to_string(code)); });
        frames();
        return slider;
    }

    // The scene point over local x of a slider from shown().
    static Vec2 over(float x) { return Vec2(4.0f + x * 0.25f, 29.0f); }

    // Finds the progress picture as the first sliced sprite among the protected children that is
    // not the virtual renderer, which is the bar. Returns null if there is none.
    static ui::Scale9Sprite* progressOf(Slider* slider)
    {
        for (Node* child : slider->getProtectedChildren()) {
            auto* sprite = dynamic_cast<ui::Scale9Sprite*>(child);
            if (sprite && sprite != slider->getVirtualRenderer()) {
                return sprite;
            }
        }
        return nullptr;
    }

    ScratchFolder folder;
    std::string bar, ball, pressedBall, progress;
    Log log;
};

TEST_F(SliderTest, ThePercentIsClampedToTheMaximum)
{
    Slider* slider = Slider::create(bar, ball);
    // With the starting maximum of 100, 150 comes down to 100 and -5 goes up to 0, while 100
    // itself passes unchanged.
    struct Case {
        int given, stored;
    } cases[] = {{150, 100}, {-5, 0}, {30, 30}, {100, 100}};
    for (const Case& c : cases) {
        slider->setPercent(c.given);
        EXPECT_EQ(slider->getPercent(), c.stored) << c.given;
    }
    EXPECT_EQ(slider->getDescription(), "Slider");
    EXPECT_TRUE(slider->isTouchEnabled());
    EXPECT_EQ(slider->getContentSize(), Size(40, 8)) << "the bar decides the size";
    EXPECT_EQ(slider->getBackFile().file, bar);
    EXPECT_EQ(slider->getBallNormalFile().file, ball);
}

TEST_F(SliderTest, TheMaximumOnlyCountsFromTheNextValue)
{
    Slider* slider = shown();
    slider->setPercent(80);
    const Vec2 ballAt = slider->getSlidBallRenderer()->getPosition();
    // 80 of 100 along a bar 200 long puts the ball at 160.
    EXPECT_FLOAT_EQ(ballAt.x, 160);
    // Lowering the maximum touches neither the stored value nor the ball, so for now 80 stands
    // above the maximum of 50.
    slider->setMaxPercent(50);
    EXPECT_EQ(slider->getPercent(), 80);
    EXPECT_EQ(slider->getSlidBallRenderer()->getPosition(), ballAt);
    // The same 80 is now held to 50. That is the full value, so the ball goes to the far end at
    // 200 instead of staying at 160.
    slider->setPercent(80);
    EXPECT_EQ(slider->getPercent(), 50);
    EXPECT_FLOAT_EQ(slider->getSlidBallRenderer()->getPosition().x, 200);
}

TEST_F(SliderTest, AMaximumOfZeroRestsTheBallAtTheStartWithNoProgress)
{
    Slider* slider = shown();
    slider->setPercent(60);
    // A share worked out as value over maximum would be 0 / 0 here, so the expected place of the
    // ball and the empty progress picture are pinned down explicitly.
    slider->setMaxPercent(0);
    slider->setPercent(60);
    EXPECT_EQ(slider->getPercent(), 0);
    EXPECT_FLOAT_EQ(slider->getSlidBallRenderer()->getPosition().x, 0);
    EXPECT_FLOAT_EQ(progressOf(slider)->getTextureRect().size.width, 0);

    // A touch along the bar keeps it there too.
    Touch finger;
    // Halfway along the bar, but half of a maximum of 0 is still 0.
    touch(finger, Code::BEGAN, over(100));
    touch(finger, Code::ENDED, over(100));
    EXPECT_EQ(slider->getPercent(), 0);
}

TEST_F(SliderTest, ATouchTakesTheValueUnderItAlongTheBar)
{
    Slider* slider = shown();
    // The fraction is cut off, not rounded: 99.9 of 200 is 49.95 percent and gives 49. At 250 and
    // -10 the finger is past the ends, where the drag goes on and the value stops at 100 and 0.
    struct Case {
        float x;
        int percent;
    } cases[] = {{99.9f, 49}, {250, 100}, {-10, 0}, {150, 75}};
    Touch finger;
    // 20 of 200 gives 10 as soon as the finger goes down, before it moves.
    touch(finger, Code::BEGAN, over(20));
    EXPECT_EQ(slider->getPercent(), 10);
    for (const Case& c : cases) {
        touch(finger, Code::MOVED, over(c.x));
        EXPECT_EQ(slider->getPercent(), c.percent) << c.x;
        // The ball stands at the whole value rather than under the finger: at 99.9 it is drawn at
        // 2 * 49 = 98.
        EXPECT_FLOAT_EQ(slider->getSlidBallRenderer()->getPosition().x, 2.0f * c.percent) << c.x;
    }
    touch(finger, Code::ENDED, over(150));
    // The first touch changes the value from 0 to 10 but raises just BALL_DOWN. Four moves give
    // four PERCENT_CHANGED, and the release adds a fifth before BALL_UP although the value stays
    // at 75.
    EXPECT_EQ(
        log, (Log{"BALL_DOWN", "event 0", "PERCENT_CHANGED", "event 0", "PERCENT_CHANGED", "event 0", "PERCENT_CHANGED",
                  "event 0", "PERCENT_CHANGED", "event 0", "PERCENT_CHANGED", "event 0", "BALL_UP", "event 0"}));
}

TEST_F(SliderTest, ATapRaisesItsEventsEvenWhenTheValueStays)
{
    Slider* slider = shown();
    // 50 percent is local x 100, exactly where the taps below land, so neither of them changes the
    // value.
    slider->setPercent(50);
    for (Code last : {Code::ENDED, Code::CANCELLED}) {
        log.clear();
        Touch finger;
        touch(finger, Code::BEGAN, over(100));
        touch(finger, last, over(100));
        EXPECT_EQ(slider->getPercent(), 50);
        if (last == Code::ENDED) {
            EXPECT_EQ(log, (Log{"BALL_DOWN", "event 0", "PERCENT_CHANGED", "event 0", "BALL_UP", "event 0"}));
        } else {
            // A cancelled touch raises no PERCENT_CHANGED, unlike a finished one.
            EXPECT_EQ(log, (Log{"BALL_DOWN", "event 0", "BALL_CANCELLED", "event 0"}));
        }
    }
    log.clear();
    Touch missed;
    touch(missed, Code::BEGAN, Vec2(60, 60));
    EXPECT_TRUE(log.empty()) << "a touch off the bar and the ball is not the slider's";
}

TEST_F(SliderTest, PressingZoomsTheBallOrShowsThePressedOne)
{
    Slider* slider = shown();
    Touch finger;
    touch(finger, Code::BEGAN, over(100));
    // With no pressed picture loaded, the normal ball stays visible and grows by a tenth while it
    // is held.
    EXPECT_FLOAT_EQ(slider->getSlidBallNormalRenderer()->getScaleX(), 1.1f);
    EXPECT_TRUE(slider->getSlidBallNormalRenderer()->isVisible());
    touch(finger, Code::ENDED, over(100));
    EXPECT_FLOAT_EQ(slider->getSlidBallNormalRenderer()->getScaleX(), 1.0f);

    // Once there is a pressed picture, a press swaps which ball is visible and leaves the scale at
    // 1. The release swaps them back.
    slider->loadSlidBallTexturePressed(pressedBall);
    touch(finger, Code::BEGAN, over(100));
    EXPECT_FALSE(slider->getSlidBallNormalRenderer()->isVisible());
    EXPECT_TRUE(slider->getSlidBallPressedRenderer()->isVisible());
    EXPECT_FLOAT_EQ(slider->getSlidBallNormalRenderer()->getScaleX(), 1.0f);
    touch(finger, Code::ENDED, over(100));
    EXPECT_TRUE(slider->getSlidBallNormalRenderer()->isVisible());
    EXPECT_FALSE(slider->getSlidBallPressedRenderer()->isVisible());
}

TEST_F(SliderTest, SlicingHoldsTheCustomSize)
{
    Slider* slider = Slider::create(bar, ball);
    ASSERT_TRUE(slider->isIgnoreContentAdaptWithSize());
    // Slicing switches the slider to its custom size, and while it lasts a request to ignore that
    // size has no effect.
    slider->setScale9Enabled(true);
    EXPECT_FALSE(slider->isIgnoreContentAdaptWithSize());
    slider->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(slider->isIgnoreContentAdaptWithSize()) << "refused while sliced";
    slider->setScale9Enabled(false);
    EXPECT_TRUE(slider->isIgnoreContentAdaptWithSize()) << "the earlier mode is back";

    // The picture is 40 x 8. A width of 100 does not fit, so the inset shrinks to one column at
    // the middle, 40 / 2 = 20. The vertical part, 2 and 4, fits and is kept.
    slider->setCapInsets(Rect(2, 2, 100, 4));
    EXPECT_EQ(slider->getCapInsetsBarRenderer(), Rect(20, 2, 1, 4)) << "kept within the picture";
}

TEST_F(SliderTest, AQuarterShowsTheLeftQuarterOfTheProgressPicture)
{
    Slider* slider = shown();
    // At full scale and the picture's own size, one picture column falls on one scene point, so
    // the points read below can be matched to columns.
    slider->setScale(1.0f);
    slider->setContentSize(Size(40, 8));
    slider->setPercent(25);
    frames();
    // A quarter of 40 columns is 10, which is just the red part.
    EXPECT_FLOAT_EQ(progressOf(slider)->getTextureRect().size.width, 10);
    const Pixel red{255, 0, 0, 255};
    const Pixel blue{0, 0, 255, 255};
    EXPECT_EQ(at(4 + 2, 28 + 2), red);
    // This point tells cutting from squeezing. If the whole picture were squeezed into 10 points,
    // red would end at 2.5 and x 5 would be green.
    EXPECT_EQ(at(4 + 5, 28 + 2), red);
    EXPECT_EQ(at(4 + 16, 28 + 2), blue) << "the bar beyond the quarter";
    EXPECT_EQ(at(4 + 30, 28 + 2), blue);
}

TEST_F(SliderTest, ACloneKeepsTheValueLooksAndCallbacks)
{
    Slider* slider = shown();
    slider->loadSlidBallTexturePressed(pressedBall);
    slider->setMaxPercent(80);
    slider->setPercent(40);
    auto* copy = dynamic_cast<Slider*>(slider->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getPercent(), 40);
    EXPECT_EQ(copy->getMaxPercent(), 80);
    EXPECT_EQ(copy->getContentSize(), Size(200, 8));
    EXPECT_EQ(copy->getSlidBallNormalRenderer()->getTexture(), slider->getSlidBallNormalRenderer()->getTexture());
    // The callbacks copied from the first slider write to this same log, so it is emptied before
    // the copy is touched.
    log.clear();
    scene->addChild(copy);
    copy->setPosition(4, 4);
    frames();
    Touch finger;
    touch(finger, Code::BEGAN, Vec2(4 + 25, 5));
    EXPECT_FALSE(copy->getSlidBallNormalRenderer()->isVisible()) << "the pressed ball came along";
    EXPECT_EQ(log, (Log{"BALL_DOWN", "event 0"}));
    touch(finger, Code::ENDED, Vec2(4 + 25, 5));

    // The factory creates a slider from its class name alone.
    EXPECT_NE(dynamic_cast<Slider*>(ObjectFactory::getInstance()->createObject("Slider")), nullptr);
}

} // namespace
} // namespace fw::test
