// The text widget: the font chosen by whether a file of its name exists,
// text that changes nothing, the label fitted into a custom size, the pressed
// growth, effects that depend on the font, and clones.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>

#include "../fonts/FontTestSupport.h"
#include "UiDrawTestSupport.h"
#include "base/ObjectFactory.h"
#include "ui/widgets/Text.h"

namespace fw::test {
namespace {

using ui::Text;

// Tells whether the label is due to be fitted.
class ProbeText : public Text {
public:
    // The probe belongs to the autorelease pool. A test that gives it no parent has to finish with
    // it before the pool is cleared, which is why the probe tests call adapt() instead of running
    // frames.
    static ProbeText* create()
    {
        auto* text = new (std::nothrow) ProbeText();
        text->init();
        text->autorelease();
        return text;
    }
    bool adaptPending() const { return _labelRendererAdaptDirty; }
    // Runs the fitting step at once, without a frame. It clears the pending flag, so a flag seen
    // afterwards was raised by a later change.
    void adapt() { adaptRenderers(); }
};

class TextTest : public UiSceneTest {
protected:
    // The cast is unchecked and relies on the text's virtual renderer being its Label, whichever
    // kind of font is in use.
    static Label* label(Text* text) { return static_cast<Label*>(text->getVirtualRenderer()); }
};

// Walks one text from a system font to a font file and back, reading the label after each switch
// to see that the widget's type and the label's own settings move together.
TEST_F(TextTest, TheNameOfAnExistingFileIsATrueTypeFontAnyOtherASystemFont)
{
    const std::string file = dejaVuSans();
    // No file is called "Thonburi", so the name is taken as that of a system font.
    Text* text = Text::create("Hi", "Thonburi", 20);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getType(), Text::Type::SYSTEM);
    EXPECT_EQ(label(text)->getSystemFontName(), "Thonburi");
    EXPECT_FLOAT_EQ(label(text)->getSystemFontSize(), 20);

    // Only the name changes here. The size of 20 given at creation has to carry over into the
    // TrueType configuration.
    text->setFontName(file);
    EXPECT_EQ(text->getType(), Text::Type::TTF);
    EXPECT_EQ(label(text)->getTTFConfig().fontFilePath, file);
    EXPECT_FLOAT_EQ(label(text)->getTTFConfig().fontSize, 20);
    EXPECT_EQ(label(text)->getLabelKind(), LabelKind::TTF);
    text->setFontSize(30);
    EXPECT_FLOAT_EQ(label(text)->getTTFConfig().fontSize, 30);
    // The size is thrown away; the call is made because measuring lays the label out, and only
    // then is there a font atlas to look at.
    label(text)->getContentSize();
    ASSERT_NE(label(text)->getFontAtlas(), nullptr);

    // Back to the same system font name: the label still lets its TrueType
    // atlas go and renders the system font again.
    text->setFontName("Thonburi");
    EXPECT_EQ(text->getType(), Text::Type::SYSTEM);
    EXPECT_EQ(text->getFontName(), "Thonburi");
    // Measured again for the same reason: the label has to be laid out with the system font before
    // its atlas is checked.
    label(text)->getContentSize();
    EXPECT_EQ(label(text)->getFontAtlas(), nullptr);
    EXPECT_GT(text->getContentSize().width, 0);
}

TEST_F(TextTest, TheSameStringDoesNotAskForTheLabelToBeFitted)
{
    ProbeText* text = ProbeText::create();
    text->setString("one");
    EXPECT_TRUE(text->adaptPending());
    // Clears the flag raised by the first string, so that the check after the repeated "one" sees
    // only what the repetition did.
    text->adapt();
    ASSERT_FALSE(text->adaptPending());
    text->setString("one");
    EXPECT_FALSE(text->adaptPending());
    text->setString("two");
    EXPECT_TRUE(text->adaptPending());
    EXPECT_EQ(text->getString(), "two");
    EXPECT_EQ(text->getStringLength(), 3);
}

// The label is laid out inside the 40 x 20 box and then scaled by box size over laid-out size on
// each axis. A press adds 0.5 to both factors instead of multiplying them, so a fitted scale of 1
// becomes 1.5 and one of 2 becomes 2.5.
TEST_F(TextTest, ACustomSizeIsTheLabelsBoxAndPressingGrowsTheFittedScale)
{
    Text* text = Text::create("Hi", dejaVuSans(), 12);
    // The text has to stop following its natural size, or the size set next would not hold.
    text->ignoreContentAdaptWithSize(false);
    text->setContentSize(Size(40, 20));
    text->setTouchScaleChangeEnabled(true);
    scene->addChild(text);
    frames();
    EXPECT_TRUE(near(label(text)->getDimensions(), Size(40, 20)));
    // The expected factors are computed from the size the label really got, so the test does not
    // depend on the exact metrics of the font.
    const Size laid = label(text)->getContentSize();
    ASSERT_GT(laid.width, 0);
    const float sx = 40 / laid.width;
    const float sy = 20 / laid.height;
    EXPECT_FLOAT_EQ(label(text)->getScaleX(), sx);
    EXPECT_FLOAT_EQ(label(text)->getScaleY(), sy);
    // Half of 40 x 20: the label sits in the middle of the widget.
    EXPECT_EQ(label(text)->getPosition(), Vec2(20, 10));

    text->setHighlighted(true);
    EXPECT_FLOAT_EQ(label(text)->getScaleX(), sx + 0.5f);
    EXPECT_FLOAT_EQ(label(text)->getScaleY(), sy + 0.5f);
    // The release has to bring back the fitted scale, not 1; it also leaves the text unpressed for
    // the second press below.
    text->setHighlighted(false);
    EXPECT_FLOAT_EQ(label(text)->getScaleX(), sx);

    // Without the flag the press leaves the label alone.
    text->setTouchScaleChangeEnabled(false);
    text->setHighlighted(true);
    EXPECT_FLOAT_EQ(label(text)->getScaleX(), sx);
}

// With nothing laid out, box over label size would divide by zero, so the fit falls back to a
// scale of 1 and does not centre the label.
TEST_F(TextTest, ALabelOfNoSizeInTheBoxIsLeftUnscaledWhereItIs)
{
    Text* text = Text::create("", dejaVuSans(), 12);
    text->ignoreContentAdaptWithSize(false);
    text->setContentSize(Size(30, 0));
    // A scale of 3 and an odd position are planted first, so that the reset of the one and the
    // survival of the other can both be seen.
    label(text)->setScale(3);
    label(text)->setPosition(1, 2);
    scene->addChild(text);
    frames();
    EXPECT_FLOAT_EQ(label(text)->getScaleX(), 1);
    EXPECT_EQ(label(text)->getPosition(), Vec2(1, 2));
}

TEST_F(TextTest, TheNaturalSizeIsTheTextsWithoutABox)
{
    Text* text = Text::create("Wide text", dejaVuSans(), 12);
    // Measured before the box is set, while the content size is still the size of the bare text.
    const Size natural = text->getContentSize();
    text->ignoreContentAdaptWithSize(false);
    text->setContentSize(Size(200, 50));
    scene->addChild(text);
    frames();
    // The label is now confined to 200 x 50, yet the automatic size still has to report the
    // unconfined measure.
    EXPECT_TRUE(near(text->getAutoRenderSize(), natural));
    EXPECT_TRUE(near(label(text)->getDimensions(), Size(200, 50)));
}

TEST_F(TextTest, OnlyATrueTypeTextGlows)
{
    struct Case {
        const char* what;
        std::string font;
        TextEffect effect;
    } cases[] = {
        {"system font", "Thonburi", TextEffect::NORMAL},
        {"TrueType file", dejaVuSans(), TextEffect::GLOW},
    };
    // The same call is made on both fonts; on the system font it must leave the effect type as it
    // was.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Text* text = Text::create("Hi", c.font, 12);
        text->enableGlow(Color4B(255, 0, 0, 255));
        EXPECT_EQ(text->getLabelEffectType(), c.effect);
    }
}

// The cases share one text and run in order, each starting from the effects the previous ones
// left. Shadows leave the pending flag down, while outline changes raise it, and so does clearing
// every effect even though outline and shadow are already off by then.
TEST_F(TextTest, OutlinesChangeTheLabelsSizeSoTheyRefitTheWidget)
{
    ProbeText* text = ProbeText::create();
    text->setFontName(dejaVuSans());
    text->setString("Hi");
    struct Case {
        const char* what;
        std::function<void()> change;
        bool refit;
    } cases[] = {
        {"outline on", [&] { text->enableOutline(Color4B(0, 0, 255, 255), 2); }, true},
        {"shadow on", [&] { text->enableShadow(); }, false},
        {"shadow off", [&] { text->disableEffect(TextEffect::SHADOW); }, false},
        {"outline off", [&] { text->disableEffect(TextEffect::OUTLINE); }, true},
        {"every effect off", [&] { text->disableEffect(); }, true},
    };
    for (const Case& c : cases) {
        // Lowers the flag before each change, so that a refit asked for by the case before cannot
        // be mistaken for one asked for by this case.
        text->adapt();
        c.change();
        EXPECT_EQ(text->adaptPending(), c.refit) << c.what;
        EXPECT_TRUE(near(text->getContentSize(), label(text)->getContentSize())) << c.what;
    }
    text->enableOutline(Color4B(0, 0, 255, 255), 2);
    EXPECT_EQ(text->getLabelEffectType(), TextEffect::OUTLINE);
    EXPECT_EQ(text->getOutlineSize(), 2);
    EXPECT_EQ(text->getEffectColor(), Color4B(0, 0, 255, 255));
}

TEST_F(TextTest, ACloneCopiesFontTextLookAndEffects)
{
    Text* model = Text::create("Copy me", dejaVuSans(), 14);
    model->setTextColor(Color4B(10, 20, 30, 255));
    model->setTouchScaleChangeEnabled(true);
    model->setTextHorizontalAlignment(TextHAlignment::RIGHT);
    model->setTextVerticalAlignment(TextVAlignment::CENTER);
    model->enableOutline(Color4B(1, 2, 3, 255), 1);
    // The shadow is added after the outline and does not replace it: the clone must report OUTLINE
    // as its effect type and the shadow through its own flag.
    model->enableShadow(Color4B(0, 0, 0, 255), Size(3, -3), 0);

    // clone() is reached through the general widget type, so the cast also proves that the copy is
    // a Text and not a plain widget.
    auto* clone = dynamic_cast<Text*>(model->clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getDescription(), "Label");
    EXPECT_EQ(clone->getString(), "Copy me");
    EXPECT_EQ(clone->getFontName(), model->getFontName());
    EXPECT_EQ(clone->getType(), Text::Type::TTF);
    EXPECT_FLOAT_EQ(clone->getFontSize(), 14);
    EXPECT_EQ(clone->getTextColor(), Color4B(10, 20, 30, 255));
    EXPECT_TRUE(clone->isTouchScaleChangeEnabled());
    EXPECT_EQ(clone->getTextHorizontalAlignment(), TextHAlignment::RIGHT);
    EXPECT_EQ(clone->getTextVerticalAlignment(), TextVAlignment::CENTER);
    EXPECT_EQ(clone->getLabelEffectType(), TextEffect::OUTLINE);
    EXPECT_EQ(clone->getOutlineSize(), 1);
    EXPECT_TRUE(clone->isShadowEnabled());
    EXPECT_EQ(clone->getShadowOffset(), Size(3, -3));
    EXPECT_TRUE(near(clone->getContentSize(), model->getContentSize()));
}

// The object is registered as "Text" but describes itself as "Label". The two names are separate,
// and the defaults checked here are what a text has before any property is set.
TEST_F(TextTest, EditorFilesCreateItByName)
{
    auto* text = dynamic_cast<Text*>(ObjectFactory::getInstance()->createObject("Text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getDescription(), "Label");
    EXPECT_EQ(text->getFontName(), "Thonburi");
    EXPECT_FLOAT_EQ(text->getFontSize(), 10);
}

} // namespace
} // namespace fw::test
