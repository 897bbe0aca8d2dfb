// The check box: the selection a touch toggles and reports, the box fitted to
// the widget's size and zoomed while pressed, the disabled looks (read back
// on the screen), pictures it cannot find, and cloning.
#include <gtest/gtest.h>

#include <string>

#include "2d/Sprite.h"
#include "UiDrawTestSupport.h"
#include "base/ObjectFactory.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "ui/widgets/CheckBox.h"

namespace fw::test {
namespace {

using ui::CheckBox;
using Code = EventTouch::EventCode;

// Works a check box through simulated touches and through its setters, then compares the log, the
// renderers' flags and the pixels on the screen. The listeners that shown() installs write into
// one shared log, so the order of entries shows the order in which the callbacks ran. The log is a
// member of the fixture and outlives a single box, which is why tests clear it before the part
// they measure. The box pictures are 40 x 40 and the cross 20 x 20, so a scale or a size tells
// which of them it came from.
class CheckBoxTest : public UiSceneTest {
protected:
    void SetUp() override
    {
        UiSceneTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        box = folder.png("box.png", 40, 40, Color4B(255, 0, 0, 255));
        // Centred on the box, the cross leaves a margin of 10 pixels where the box alone can be
        // read.
        cross = folder.png("cross.png", 20, 20, Color4B(0, 0, 255, 255));
        pressedBox = folder.png("pressed.png", 40, 40, Color4B(255, 255, 0, 255));
        disabledBox = folder.png("disabled.png", 40, 40, Color4B(0, 255, 0, 255));
    }

    // A check box in the middle of the scene whose touches, clicks and
    // selections are logged.
    CheckBox* shown(CheckBox* checkBox)
    {
        checkBox->setPosition(32, 32);
        scene->addChild(checkBox);
        checkBox->addTouchEventListener([this](Ref*, ui::Widget::TouchEventType type) {
            // Indexed by the value of the event type, so the names must stay in the order of the
            // enum.
            const char* names[] = {"BEGAN", "MOVED", "ENDED", "CANCELLED"};
            log.push_back(names[static_cast<int>(type)]);
        });
        checkBox->addClickEventListener([this](Ref*) { log.push_back("click"); });
        checkBox->addEventListener([this](Ref*, CheckBox::EventType type) {
            // Logged as a number: 0 when the box becomes selected, 1 when the selection is taken
            // back.
            log.push_back("selection " + std::to_string(static_cast<int>(type)));
        });
        // Receives the same number as the selection listener, just after it.
        checkBox->addGenericEventListener([this](Ref*, int code) { log.push_back("event " + std::to_string(code)); });
        return checkBox;
    }

    // Compares programs and not program states, because different states can use the same program
    // and a sprite may have a state of its own.
    static bool greyed(Sprite* sprite)
    {
        return sprite->getGLProgramState()->getGLProgram() ==
               GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_GRAYSCALE)->getGLProgram();
    }

    ScratchFolder folder;
    std::string box, cross, pressedBox, disabledBox;
    Log log;
};

// Covers creation with and without pictures, as the starting state must not depend on a picture
// having been loaded.
TEST_F(CheckBoxTest, ANewCheckBoxIsUnselectedWithItsCrossHidden)
{
    for (CheckBox* checkBox : {CheckBox::create(), CheckBox::create(box, cross)}) {
        ASSERT_NE(checkBox, nullptr);
        EXPECT_FALSE(checkBox->isSelected());
        EXPECT_FALSE(checkBox->getRendererFrontCross()->isVisible());
        EXPECT_EQ(checkBox->getDescription(), "CheckBox");
        EXPECT_TRUE(checkBox->isTouchEnabled());
    }
    EXPECT_EQ(CheckBox::create(box, cross)->getContentSize(), Size(40, 40)) << "the box decides the size";
}

// The selection changes after the touch and click callbacks of the same gesture. A finger that
// leaves the box before lifting gives CANCELLED and no click, but the box is toggled all the same.
// A touch that the system cancels leaves the selection alone.
TEST_F(CheckBoxTest, ACompletedTouchTogglesAndReportsAfterTheTouchCallbacks)
{
    const Vec2 inside(32, 32);
    const Vec2 outside(5, 5);
    struct Case {
        const char* what;
        std::vector<std::pair<Code, Vec2>> gesture;
        Log expected;
        bool selected;
    } cases[] = {
        {"a tap",
         {{Code::BEGAN, inside}, {Code::ENDED, inside}},
         {"BEGAN", "ENDED", "click", "selection 0", "event 0"},
         true},
        {"dragged out before it ends",
         {{Code::BEGAN, inside}, {Code::MOVED, outside}, {Code::ENDED, outside}},
         {"BEGAN", "MOVED", "CANCELLED", "selection 0", "event 0"},
         true},
        {"cancelled", {{Code::BEGAN, inside}, {Code::CANCELLED, inside}}, {"BEGAN", "CANCELLED"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CheckBox* checkBox = shown(CheckBox::create(box, cross));
        // The log still holds the entries of the case before.
        log.clear();
        Touch finger;
        for (const auto& [code, at] : c.gesture) {
            touch(finger, code, at);
        }
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(checkBox->isSelected(), c.selected);
        EXPECT_EQ(checkBox->getRendererFrontCross()->isVisible(), c.selected);
        // The next case taps the same spot, so this box must not be there to take the touch.
        checkBox->removeFromParent();
    }

    // A second tap takes the selection back.
    CheckBox* checkBox = shown(CheckBox::create(box, cross));
    for (int i = 0; i < 2; ++i) {
        Touch finger;
        touch(finger, Code::BEGAN, inside);
        touch(finger, Code::ENDED, inside);
    }
    EXPECT_FALSE(checkBox->isSelected());
    // The selection listener is followed by the generic one, so the last two entries belong to the
    // second tap, and both carry 1.
    EXPECT_EQ(log.back(), "event 1");
    EXPECT_EQ(log[log.size() - 2], "selection 1");
}

// The setter updates the state and the cross but calls no listener. Code that follows the
// selection from listeners alone will not hear of it.
TEST_F(CheckBoxTest, SettingTheSelectionReportsNothing)
{
    CheckBox* checkBox = shown(CheckBox::create(box, cross));
    log.clear();
    checkBox->setSelected(true);
    EXPECT_TRUE(checkBox->isSelected());
    EXPECT_TRUE(checkBox->getRendererFrontCross()->isVisible());
    EXPECT_TRUE(log.empty());
}

// The ENDED callback runs before the selection changes and here drops the last reference to the
// box. The box must be held until the whole touch is handled, or the toggle and the report after
// it would work on a destroyed object.
TEST_F(CheckBoxTest, ABoxThatATouchCallbackRemovesStillReportsItsSelection)
{
    CheckBox* checkBox = shown(CheckBox::create(box, cross));
    checkBox->addTouchEventListener([checkBox](Ref*, ui::Widget::TouchEventType type) {
        if (type == ui::Widget::TouchEventType::ENDED) {
            checkBox->removeFromParent();
        }
    });
    drainPool(); // the scene alone holds it
    bool reported = false;
    // Reads the state through the sender, which proves that the box is still alive and already
    // toggled when the report arrives.
    checkBox->addEventListener(
        [&reported](Ref* sender, CheckBox::EventType) { reported = static_cast<CheckBox*>(sender)->isSelected(); });
    Touch finger;
    touch(finger, Code::BEGAN, Vec2(32, 32));
    touch(finger, Code::ENDED, Vec2(32, 32));
    EXPECT_TRUE(reported);
}

// Box and cross are each fitted from their own picture: 60 / 40 is 1.5 and 60 / 20 is 3.0.
// Pressing adds 0.1 to the scale and does not multiply it, so 1.5 becomes 1.6 and not 1.65.
TEST_F(CheckBoxTest, TheBoxIsFittedToTheSizeAndPressingAddsTheZoom)
{
    CheckBox* checkBox = shown(CheckBox::create(box, cross));
    // Needed before the size is set, since a box that ignores its custom size takes the size of
    // its picture.
    checkBox->ignoreContentAdaptWithSize(false);
    checkBox->setContentSize(Size(60, 60));
    checkBox->setSelected(true);
    frames();
    Sprite* background = checkBox->getRendererBackground();
    Sprite* front = checkBox->getRendererFrontCross();
    EXPECT_FLOAT_EQ(background->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(front->getScaleX(), 3.0f) << "by its own picture";
    EXPECT_EQ(background->getPosition(), Vec2(30, 30));

    checkBox->setHighlighted(true);
    EXPECT_FLOAT_EQ(background->getScaleX(), 1.6f) << "the zoom adds to the fitted scale";
    EXPECT_FLOAT_EQ(background->getScaleY(), 1.6f);
    // While pressed, the cross takes the scale of the box, 1.6, and not its own 3.0 plus the zoom.
    EXPECT_FLOAT_EQ(front->getScaleX(), 1.6f);
    checkBox->setHighlighted(false);
    // The box is back in the same call, while the cross has to wait for the frame below.
    EXPECT_FLOAT_EQ(background->getScaleX(), 1.5f);
    frames();
    EXPECT_FLOAT_EQ(front->getScaleX(), 3.0f) << "refitted at the next visit";

    // With a pressed box the picture changes and nothing scales.
    CheckBox* withPressed = shown(CheckBox::create(box, pressedBox, cross, "", ""));
    withPressed->setHighlighted(true);
    EXPECT_FALSE(withPressed->getRendererBackground()->isVisible());
    EXPECT_TRUE(withPressed->getRendererBackgroundSelected()->isVisible());
    EXPECT_FLOAT_EQ(withPressed->getRendererBackground()->getScaleX(), 1.0f);
    frames();
    // The first box still lies at this place with its cross showing. The second was added later
    // and is drawn over it, so yellow can come only from its pressed picture.
    EXPECT_EQ(at(32, 32), (Pixel{255, 255, 0, 255}));
}

// The disabled pictures count as a pair. If one is missing, the disabled box picture is not used
// even when it was loaded, and the normal box and cross are greyed.
TEST_F(CheckBoxTest, DisabledGreysTheBoxUnlessBothDisabledPicturesAreThere)
{
    const int grey = 54; // 0.2126 of full red
    struct Case {
        const char* what;
        std::string backDisabled, crossDisabled;
        bool greyed;
        Pixel drawn;
    } cases[] = {
        {"both disabled pictures", disabledBox, cross, false, kGreen},
        {"only the disabled box", disabledBox, "", true, {grey, grey, grey, 255}},
        {"none", "", "", true, {grey, grey, grey, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CheckBox* checkBox = shown(CheckBox::create(box, "", cross, c.backDisabled, c.crossDisabled));
        checkBox->setSelected(true);
        checkBox->setEnabled(false);
        EXPECT_EQ(greyed(checkBox->getRendererBackground()), c.greyed);
        EXPECT_EQ(greyed(checkBox->getRendererFrontCross()), c.greyed);
        EXPECT_FALSE(checkBox->getRendererFrontCross()->isVisible());
        // For a selected box this renderer is made visible in place of the normal cross, whether
        // or not it has a picture.
        EXPECT_TRUE(checkBox->getRendererFrontCrossDisabled()->isVisible()) << "selected";
        EXPECT_EQ(checkBox->getRendererBackgroundDisabled()->isVisible(), !c.greyed);
        frames();
        // The box covers 12 to 52 in both directions and the cross 22 to 42, so 15 falls on the
        // box alone.
        EXPECT_TRUE(about(at(15, 15), c.drawn)) << "the box beside the cross";

        checkBox->setEnabled(true);
        EXPECT_FALSE(greyed(checkBox->getRendererBackground()));
        EXPECT_TRUE(checkBox->getRendererFrontCross()->isVisible());
        checkBox->removeFromParent();
    }
}

// A failed lookup changes no picture and no size, but the requested name is still recorded. The
// name alone is therefore no sign that a picture was loaded.
TEST_F(CheckBoxTest, AFrameTheCacheLacksLeavesThePictureAsItWas)
{
    CheckBox* checkBox = CheckBox::create(box, cross);
    Texture2D* before = checkBox->getRendererBackground()->getTexture();
    // Made just before the load, so that the single line counted below is the one about the
    // missing frame.
    LogCapture captured;
    checkBox->loadTextureBackGround("no-such-frame", ui::TextureSource::SPRITE_FRAME);
    EXPECT_EQ(checkBox->getRendererBackground()->getTexture(), before);
    EXPECT_EQ(checkBox->getBackNormalFile().file, "no-such-frame");
    EXPECT_EQ(checkBox->getContentSize(), Size(40, 40));
    EXPECT_EQ(LogCapture::lines().size(), 1u);

    // Unknown sources load nothing, but the optional pictures count as named.
    checkBox->loadTextureBackGroundSelected(pressedBox, static_cast<ui::TextureSource>(3));
    checkBox->setHighlighted(true);
    EXPECT_TRUE(checkBox->getRendererBackgroundSelected()->isVisible());
}

// The clone takes over textures, selection, zoom and callbacks from the model but leaves its file
// records empty. Code that needs the file names must ask the model for them.
TEST_F(CheckBoxTest, ACloneShowsTheModelButNamesNoFiles)
{
    CheckBox* model = CheckBox::create(box, pressedBox, cross, disabledBox, cross);
    model->setSelected(true);
    model->setZoomScale(0.25f);
    model->addEventListener([this](Ref*, CheckBox::EventType) { log.push_back("copied callback"); });

    auto* copy = dynamic_cast<CheckBox*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isSelected());
    EXPECT_FLOAT_EQ(copy->getZoomScale(), 0.25f);
    EXPECT_EQ(copy->getRendererBackground()->getTexture(), model->getRendererBackground()->getTexture());
    EXPECT_EQ(copy->getRendererFrontCross()->getTexture(), model->getRendererFrontCross()->getTexture());
    EXPECT_EQ(copy->getContentSize(), Size(40, 40));
    for (const ui::TextureResource& file :
         {copy->getBackNormalFile(), copy->getBackPressedFile(), copy->getBackDisabledFile(),
          copy->getCrossNormalFile(), copy->getCrossDisabledFile()}) {
        EXPECT_EQ(file.file, "");
    }
    // The press still switches to the pressed box, so the clone knows that it has one although its
    // file record is empty.
    copy->setHighlighted(true);
    EXPECT_TRUE(copy->getRendererBackgroundSelected()->isVisible()) << "the loaded flags come along";

    copy->setHighlighted(false);
    copy->setPosition(32, 32);
    scene->addChild(copy);
    Touch finger;
    // The model never went through shown(), so the callback it handed on is the one entry the tap
    // can add to the log.
    touch(finger, Code::BEGAN, Vec2(32, 32));
    touch(finger, Code::ENDED, Vec2(32, 32));
    EXPECT_EQ(log, (Log{"copied callback"})) << "the selection callback comes along";
}

TEST_F(CheckBoxTest, EditorFilesCreateCheckBoxesByName)
{
    // The name has to match the one under which the class is registered.
    EXPECT_NE(dynamic_cast<CheckBox*>(ObjectFactory::getInstance()->createObject("CheckBox")), nullptr);
}

} // namespace
} // namespace fw::test
