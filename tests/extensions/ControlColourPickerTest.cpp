// The colour pickers: the hue ring's touch test and the hue it reads, the
// disc's saturation and brightness from the selection box, and the colour
// picker that joins them over its own sprite sheet (read through the
// search paths) and draws the chosen colour.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "2d/SpriteFrameCache.h"
#include "ControlTestSupport.h"
#include "extensions/controls/ControlColourPicker.h"
#include "extensions/controls/ControlHuePicker.h"
#include "extensions/controls/ControlSaturationBrightnessPicker.h"
#include "platform/FileUtils.h"

namespace fw::test {
namespace {

using extension::ControlColourPicker;
using extension::ControlHuePicker;
using extension::ControlSaturationBrightnessPicker;
using extension::HSV;

// Calls the pickers' touch handlers directly with points in their own space, so most checks need
// no scene or event dispatch; the last test draws the picker and reads pixels. The ring and the
// disc find their images in the shared sprite frame cache, so tests that make them alone call
// loadSheet first, while the colour picker reads the sheet itself. The fixture extends the shared
// search paths and later undoes that and empties the cache of the sheet. A Reading collects a
// value per event from the picker it follows, which tells silent changes from announced ones.
const char* const kSheet = "extensions/FWControlColourPickerSpriteSheet.plist";
// Where the colour picker puts its parts: the panel's lower-left corner,
// the ring's and the disc's; both are centred on (-10, 0).
const Vec2 kCorner(-98, -88);
const Vec2 kRingStart = kCorner + Vec2(8, 8);
// This is (-70, -60), 60 points left of and below the centre; the ring's start, (-90, -80), is 80
// points away on both axes.
const Vec2 kDiscStart = kCorner + Vec2(28, 28);
const Vec2 kCentre(-10, 0);
// The disc's selection box: 60 points from (-35, -25).
const Vec2 kBox(-35, -25);

::testing::AssertionResult around(const Pixel& actual, const Pixel& expected, int tolerance)
{
    // A difference equal to the tolerance still passes: with 4, a channel of 132 matches 128 and
    // 133 does not.
    for (size_t i = 0; i < actual.size(); ++i) {
        if (std::abs(actual[i] - expected[i]) > tolerance) {
            return ::testing::AssertionFailure() << str(actual) << " is not " << str(expected);
        }
    }
    return ::testing::AssertionSuccess();
}

class ColourPickerTest : public ControlSceneTest {
protected:
    void SetUp() override
    {
        ControlSceneTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        // The list is kept before the test folder is added, because FileUtils is shared and
        // TearDown has to put back what was there.
        savedPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->addSearchPath(FW_TEST_EXTENSIONS_RES, true);
        flat();
    }
    void TearDown() override
    {
        // After a skip savedPaths was not filled, and restoring it would replace the real list
        // with an empty one.
        if (!IsSkipped()) {
            // Frames left in the shared cache would reach the next test, and the tests that expect
            // missing images would find them.
            SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet);
            FileUtils::getInstance()->setSearchPaths(savedPaths);
        }
        ControlSceneTest::TearDown();
    }
    static void loadSheet() { SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet); }

    // A touch at a point of the pickers' space, straight to a handler.
    static Touch* at(Touch& finger, const Vec2& point)
    {
        place(finger, point);
        return &finger;
    }
    using ControlSceneTest::at;

    std::vector<std::string> savedPaths;
};

// The hue is the angle plus 180 degrees, kept within one turn: 90 gives 270, and 225 gives 405 -
// 360 = 45. The limits themselves are refused, so 59 and 80 fail while 60 and 79.5 pass. At 180
// degrees the hue reads 360, which tells it from the 0 set beforehand.
TEST_F(ColourPickerTest, TheHueRingTakesTouchesStrictlyBetweenItsRadii)
{
    loadSheet();
    Node* target = Node::create();
    ControlHuePicker* picker = ControlHuePicker::create(target, kRingStart);
    ASSERT_NE(picker->getBackground(), nullptr);
    EXPECT_EQ(picker->getBackground()->getParent(), target);
    Reading reading([picker] { return picker->getHue(); });
    reading.follow(picker);
    struct Case {
        double distance, degrees; // around (-10, 0), counter-clockwise from the right
        bool claimed;
        double hue;
    } cases[] = {
        {59, 180, false, 0}, {80, 180, false, 0}, {70, 180, true, 360}, {70, -90, true, 90},
        {70, 0, true, 180},  {70, 90, true, 270}, {60, 45, true, 225},  {79.5, 225, true, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " at " << c.degrees);
        // One picker serves the whole table, so hue and readings start afresh; a refused touch
        // must then leave 0 and no event.
        picker->setHue(0);
        reading.values.clear();
        const double angle = c.degrees * M_PI / 180;
        const Vec2 point(static_cast<float>(kCentre.x + c.distance * std::cos(angle)),
                         static_cast<float>(kCentre.y + c.distance * std::sin(angle)));
        Touch finger;
        EXPECT_EQ(picker->handleTouchBegan(at(finger, point), nullptr), c.claimed);
        EXPECT_NEAR(picker->getHue(), c.hue, 1e-3);
        EXPECT_EQ(reading.values.size(), c.claimed ? 1u : 0u);
        // This point is about 149 from the centre, far beyond the outer limit of 80, so the hue
        // read at the start must hold.
        picker->handleTouchMoved(at(finger, Vec2(100, 100)), nullptr); // off the ring
        EXPECT_NEAR(picker->getHue(), c.hue, 1e-3);
    }
}

// Without the sheet a ring or disc picker cannot place its parts: create
// gives nothing and leaves nothing on the target, rather than a picker whose
// slider is missing.
TEST_F(ColourPickerTest, PickersWithoutTheirImagesAreNotMade)
{
    Node* target = Node::create();
    struct Case {
        const char* name;
        std::function<Control*()> create;
    } cases[] = {
        {"hue ring", [&] { return ControlHuePicker::create(target, kRingStart); }},
        {"saturation disc", [&] { return ControlSaturationBrightnessPicker::create(target, kDiscStart); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This holds only while the cache has none of the sheet's frames. The same calls succeed
        // once the sheet is loaded, so the arguments are not the cause.
        EXPECT_EQ(c.create(), nullptr);
        EXPECT_TRUE(target->getChildren().empty());
    }
    loadSheet();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(c.create(), nullptr);
    }
}

// The slider runs on a circle of radius 65, from the left at hue 0 counter-clockwise as the hue
// grows: hue 90 lies straight below the centre, at (-10, -65). Setting the hue from code sends no
// event.
TEST_F(ColourPickerTest, SetHuePutsTheSliderOnTheRing)
{
    loadSheet();
    Node* target = Node::create();
    ControlHuePicker* picker = ControlHuePicker::create(target, kRingStart);
    Reading reading([picker] { return picker->getHue(); });
    reading.follow(picker);
    struct Case {
        float hue;
        Vec2 slider;
    } cases[] = {{0, kCentre + Vec2(-65, 0)},
                 {90, kCentre + Vec2(0, -65)},
                 {180, kCentre + Vec2(65, 0)},
                 {270, kCentre + Vec2(0, 65)}};
    for (const Case& c : cases) {
        picker->setHue(c.hue);
        EXPECT_NEAR(picker->getSlider()->getPositionX(), c.slider.x, 1e-3);
        EXPECT_NEAR(picker->getSlider()->getPositionY(), c.slider.y, 1e-3);
        // Despite the name this is a fraction of a turn, so hue 90 gives 0.25.
        EXPECT_FLOAT_EQ(picker->getHuePercentage(), c.hue / 360);
    }
    EXPECT_TRUE(reading.values.empty());

    picker->setEnabled(false);
    EXPECT_EQ(picker->getSlider()->getOpacity(), 128);
    Touch finger;
    // The point is 70 from the centre, where an enabled ring claims the touch, so the refusal
    // comes from the disabled state.
    EXPECT_FALSE(picker->handleTouchBegan(at(finger, kCentre + Vec2(70, 0)), nullptr));
}

// With dx and dy measured from the box's corner, saturation is 1 - dx / 60 and brightness dy / 60,
// each held between 0 and 1. The point (-10, -50) has dx 25 and dy -25, which gives 1 - 25 / 60
// and 0. The slider stays under the finger even outside the box. A touch exactly 60 from the
// centre is claimed, whereas the ring refuses its outer limit.
TEST_F(ColourPickerTest, TheDiscReadsSaturationAndBrightnessFromTheBox)
{
    loadSheet();
    Node* target = Node::create();
    ControlSaturationBrightnessPicker* picker = ControlSaturationBrightnessPicker::create(target, kDiscStart);
    ASSERT_NE(picker->getBackground(), nullptr);
    EXPECT_EQ(target->getChildrenCount(), 4);
    Reading reading([picker] { return picker->getSaturation(); });
    reading.follow(picker);
    struct Case {
        const char* what;
        Vec2 point;
        bool claimed;
        float saturation, brightness;
        Vec2 slider;
    } cases[] = {
        {"the box's lower-left corner", kBox, true, 1, 0, kBox},
        {"its far corner", kBox + Vec2(59, 60), true, 1.0f / 60, 1, kBox + Vec2(59, 60)},
        {"its middle", kBox + Vec2(30, 30), true, 0.5f, 0.5f, kBox + Vec2(30, 30)},
        {"on the disc below the box", Vec2(-10, -50), true, 1 - 25.0f / 60, 0, Vec2(-10, -50)},
        {"on the disc's edge", Vec2(-10, 60), true, 1 - 25.0f / 60, 1, Vec2(-10, 60)},
        {"off the disc", Vec2(-10, -61), false, 0.5f, 0.5f, kBox + Vec2(30, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from the box's middle gives the refused touch known values to leave alone; the
        // readings are cleared afterwards so that just the touch counts.
        picker->placeDraggerForHsv(HSV{0, 0.5, 0.5});
        reading.values.clear();
        Touch finger;
        EXPECT_EQ(picker->handleTouchBegan(at(finger, c.point), nullptr), c.claimed);
        EXPECT_NEAR(picker->getSaturation(), c.saturation, 1e-6);
        EXPECT_NEAR(picker->getBrightness(), c.brightness, 1e-6);
        EXPECT_EQ(picker->getSlider()->getPosition(), c.slider);
        EXPECT_EQ(reading.values.size(), c.claimed ? 1u : 0u);
    }

    // A placement off the disc keeps the slider on its rim.
    picker->placeDraggerForHsv(HSV{0, -2, 2});
    // By the box's formula the slider would land at (145, 95), about 182 from the centre; it is
    // held at the disc's radius instead.
    EXPECT_NEAR(picker->getSlider()->getPosition().distance(kCentre), 60, 1e-3);
    picker->applyHsv(HSV{120, 0.3, 0.2});
    // The background takes the pure hue: saturation 0.3 and brightness 0.2 have no effect on it,
    // so 120 gives full green.
    EXPECT_EQ(picker->getBackground()->getColor(), Color3B(0, 255, 0));
    picker->setEnabled(false);
    EXPECT_EQ(picker->getSlider()->getOpacity(), 128);
}

// Calls the init methods directly to see their own result. An object made with new holds one
// reference, which the test must release itself after the failure.
TEST_F(ColourPickerTest, PickersWithoutTheirFramesFailAndAddNothing)
{
    Node* target = Node::create();
    auto* hue = new ControlHuePicker();
    EXPECT_FALSE(hue->initWithTargetAndPos(target, kRingStart));
    hue->release();
    auto* disc = new ControlSaturationBrightnessPicker();
    EXPECT_FALSE(disc->initWithTargetAndPos(target, kDiscStart));
    disc->release();
    EXPECT_EQ(target->getChildrenCount(), 0);

    // No sheet at all, and a sheet without the panel's frame.
    ScratchFolder folder;
    std::filesystem::create_directories(folder.path() + "/extensions");
    folder.png("extensions/FWControlColourPickerSpriteSheet.png", 32, 32, Color4B::WHITE);
    // The list defines one frame, colourPicker.png, and leaves out the panel's. The stream is a
    // temporary that closes at the end of this statement, so the file is complete before the loop
    // reads it.
    std::ofstream(folder.path() + "/" + kSheet)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>frames</key><dict><key>colourPicker.png</key><dict>"
           "<key>frame</key><string>{{0,0},{14,14}}</string><key>offset</key><string>{0,0}</string>"
           "<key>rotated</key><false/><key>sourceSize</key><string>{14,14}</string></dict></dict>"
           "<key>metadata</key><dict><key>format</key><integer>2</integer>"
           "<key>textureFileName</key><string>FWControlColourPickerSpriteSheet.png</string></dict>"
           "</dict></plist>\n";
    for (const std::string& root : {std::string("/nonexistent-fw-test/"), folder.path() + "/"}) {
        SCOPED_TRACE(root);
        FileUtils::getInstance()->setSearchPaths({root});
        auto* picker = new ControlColourPicker();
        EXPECT_FALSE(picker->init());
        EXPECT_EQ(picker->getHuePicker(), nullptr);
        picker->release();
        // Unlike the ring and the disc, the colour picker comes back from create even where init
        // fails, so a caller has to check getHuePicker before using the parts.
        EXPECT_NE(ControlColourPicker::create(), nullptr);
        // The second sheet was read: only the panel's frame was missing.
        EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("colourPicker.png") != nullptr,
                  root == folder.path() + "/");
        SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet);
    }
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("menuColourPanelBackground.png"), nullptr);
}

TEST_F(ColourPickerTest, SetColorMovesBothPickersAndSendsNothing)
{
    ControlColourPicker* picker = ControlColourPicker::create();
    ASSERT_NE(picker->getHuePicker(), nullptr);
    EXPECT_TRUE(near(picker->getContentSize(), Size(196, 176)));
    EXPECT_EQ(picker->getHuePicker()->getStartPos(), kRingStart);
    EXPECT_EQ(picker->getcolourPicker()->getStartPos(), kDiscStart);
    Reading reading([picker] { return picker->getHSV().h; });
    reading.follow(picker);

    picker->setColor(Color3B(255, 0, 0));
    EXPECT_EQ(picker->getHuePicker()->getHue(), 0.0f);
    EXPECT_LT(picker->getHuePicker()->getSlider()->getPosition().distance(kCentre + Vec2(-65, 0)), 1e-3);
    EXPECT_EQ(picker->getcolourPicker()->getBackground()->getColor(), Color3B(255, 0, 0));
    // Full saturation is the box's left edge and full brightness its top, so red puts the slider
    // at (-35, 35).
    EXPECT_EQ(picker->getcolourPicker()->getSlider()->getPosition(), kBox + Vec2(0, 60));
    EXPECT_FLOAT_EQ(picker->getcolourPicker()->getSaturation(), 1);
    EXPECT_FLOAT_EQ(picker->getcolourPicker()->getBrightness(), 1);
    EXPECT_EQ(picker->getColor(), Color3B(255, 0, 0));

    // Colours without a hue keep the one there is.
    picker->setColor(Color3B(0, 0, 255));
    // Blue has set hue 240. Grey and black define no hue, and falling back to 0 would swing the
    // ring to red; they run in turn without blue being set again.
    for (const Color3B& hueless : {Color3B(128, 128, 128), Color3B(0, 0, 0)}) {
        picker->setColor(hueless);
        EXPECT_EQ(picker->getHSV().h, 240.0);
        EXPECT_EQ(picker->getHuePicker()->getHue(), 240.0f);
        EXPECT_EQ(picker->getcolourPicker()->getBackground()->getColor(), Color3B(0, 0, 255));
        EXPECT_EQ(picker->getColor(), hueless);
    }
    EXPECT_TRUE(reading.values.empty());
}

TEST_F(ColourPickerTest, AHueChangeSendsOnceBeforeTheDiscFollows)
{
    ControlColourPicker* picker = ControlColourPicker::create();
    picker->setColor(Color3B(255, 0, 0));
    // Packs the disc's tint into one number at the moment of the event, so the reading shows what
    // a listener would see then.
    Reading tint([picker] {
        const Color3B c = picker->getcolourPicker()->getBackground()->getColor();
        return c.r * 65536.0 + c.g * 256.0 + c.b;
    });
    tint.follow(picker);
    Touch finger;
    ControlHuePicker* ring = picker->getHuePicker();
    ASSERT_TRUE(ring->handleTouchBegan(at(finger, kCentre + Vec2(70, 0)), nullptr));
    // The recorded tint is still the old red: the event goes out before the disc is tinted anew,
    // so a listener must not read the new hue from the disc.
    EXPECT_EQ(tint.values, (std::vector<double>{255 * 65536.0}));
    EXPECT_EQ(picker->getColor(), Color3B(0, 255, 255));
    EXPECT_EQ(picker->getcolourPicker()->getBackground()->getColor(), Color3B(0, 255, 255));
    EXPECT_EQ(picker->getcolourPicker()->getSlider()->getPosition(), kBox + Vec2(0, 60)) << "the disc's slider stays";
    ring->handleTouchMoved(at(finger, kCentre + Vec2(0, 70)), nullptr);
    EXPECT_EQ(tint.values.size(), 2u);
    EXPECT_NEAR(picker->getHSV().h, 270, 1e-3);

    // A colour chosen on the disc keeps the hue.
    ControlSaturationBrightnessPicker* disc = picker->getcolourPicker();
    picker->setColor(Color3B(255, 0, 0));
    tint.values.clear();
    ASSERT_TRUE(disc->handleTouchBegan(at(finger, kBox + Vec2(30, 30)), nullptr));
    EXPECT_EQ(tint.values.size(), 1u);
    // Half saturation and half brightness of red give 127.5 and 63.75; the fractions are cut off,
    // not rounded.
    EXPECT_EQ(picker->getColor(), Color3B(127, 63, 63));
}

TEST_F(ColourPickerTest, DisablingReachesBothPickers)
{
    ControlColourPicker* picker = ControlColourPicker::create();
    // The state has to be passed on, because the ring and the disc claim touches through handlers
    // of their own.
    picker->setEnabled(false);
    EXPECT_FALSE(picker->getHuePicker()->isEnabled());
    EXPECT_FALSE(picker->getcolourPicker()->isEnabled());
    EXPECT_EQ(picker->getHuePicker()->getSlider()->getOpacity(), 128);
    EXPECT_EQ(picker->getcolourPicker()->getSlider()->getOpacity(), 128);
    Touch finger;
    EXPECT_FALSE(picker->getHuePicker()->handleTouchBegan(at(finger, kCentre + Vec2(70, 0)), nullptr));
}

TEST_F(ColourPickerTest, TheDiscShowsTheChosenHueUnderItsOverlay)
{
    // The disc's centre in the middle of the view.
    ControlColourPicker* picker = shownAt(ControlColourPicker::create(), Vec2(42, 32));
    // At half saturation and half brightness the leading channel is 127.5 and the other two are
    // 63.75, hence 128 and 64 with a tolerance of 4.
    struct Case {
        Color3B colour;
        Pixel middle; // the box's middle: half saturation, half brightness
    } cases[] = {
        {Color3B(255, 0, 0), Pixel{128, 64, 64, 255}},
        {Color3B(0, 255, 0), Pixel{64, 128, 64, 255}},
        {Color3B(0, 0, 255), Pixel{64, 64, 128, 255}},
    };
    for (const Case& c : cases) {
        // A pure colour sends the disc's slider to the box's upper left corner, (7, 67) in the
        // view, so it does not cover the pixel read at (37, 37).
        picker->setColor(c.colour);
        frames();
        // The box's middle is at (-5, 5) of the picker.
        EXPECT_TRUE(around(at(37, 37), c.middle, 4));
    }
}

} // namespace
} // namespace fw::test
