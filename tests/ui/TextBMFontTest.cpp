// The bitmap-font and character-map text widgets: their sizes by the label
// or scaled into a custom size, text that equals the label's, a reset label,
// the character map's first character, and clones.
#include <gtest/gtest.h>

#include <string>

#include "LabelTestSupport.h"
#include "UiDrawTestSupport.h"
#include "base/ObjectFactory.h"
#include "ui/widgets/TextBMFont.h"

namespace fw::test {
namespace {

using ui::TextAtlas;
using ui::TextBMFont;
using ui::Widget;

// Checks two text widgets that draw through a label, one from a font file and one from a picture
// cut into equal cells. The set-up writes a grid font and a strip of cells to a scratch folder.
// label() reaches the label inside a widget, so a test can set the text and size the widget
// reports against what the label really holds. The scaling tests put the widget in the scene and
// run frames first, because they read the label after it has been laid out.
class TextBMFontTest : public UiSceneTest {
protected:
    void SetUp() override
    {
        UiSceneTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        writeGridFont(folder.path());
        font = folder.path() + "/grid.fnt";
        // Eight cells of 4 x 4.
        charMap = folder.png("digits.png", 32, 4, Color4B(255, 255, 255, 255));
    }

    // The cast is unchecked, so this is just for widgets whose virtual renderer is a label, as it
    // is for both kinds here.
    static Label* label(Widget* widget) { return static_cast<Label*>(widget->getVirtualRenderer()); }

    ScratchFolder folder;
    std::string font, charMap;
};

TEST_F(TextBMFontTest, TakesTheLabelsSizeOrScalesItIntoACustomSize)
{
    TextBMFont* text = TextBMFont::create("abcdefgh", font);
    ASSERT_NE(text, nullptr);
    // Eight letters of the grid font, 10 wide and 20 high each.
    EXPECT_TRUE(near(text->getContentSize(), Size(80, 20)));
    EXPECT_EQ(text->getStringLength(), 8);
    EXPECT_EQ(text->getRenderFile().file, font);

    text->ignoreContentAdaptWithSize(false);
    text->setContentSize(Size(160, 20));
    scene->addChild(text);
    frames();
    // The label is stretched to fill the custom size, separately for each axis: 160 / 80 = 2
    // across and 20 / 20 = 1 up. It is then centred at (80, 10).
    EXPECT_FLOAT_EQ(label(text)->getScaleX(), 2);
    EXPECT_FLOAT_EQ(label(text)->getScaleY(), 1);
    EXPECT_EQ(label(text)->getPosition(), Vec2(80, 10));

    // Going back to the label's size undoes the stretching as well.
    text->ignoreContentAdaptWithSize(true);
    frames();
    EXPECT_FLOAT_EQ(label(text)->getScaleX(), 1);
    EXPECT_TRUE(near(text->getContentSize(), Size(80, 20)));
}

TEST_F(TextBMFontTest, AnEmptyLabelInACustomSizeIsLeftUnscaledWhereItIs)
{
    TextBMFont* text = TextBMFont::create();
    text->ignoreContentAdaptWithSize(false);
    text->setContentSize(Size(40, 20));
    // An odd scale and position set by hand show what the layout changes. An empty label has no
    // width to divide 40 by, so the scale goes back to 1 and the position stays as it is.
    label(text)->setScale(3);
    label(text)->setPosition(1, 2);
    scene->addChild(text);
    frames();
    EXPECT_FLOAT_EQ(label(text)->getScaleX(), 1);
    EXPECT_EQ(label(text)->getPosition(), Vec2(1, 2));
}

TEST_F(TextBMFontTest, TextEqualToTheLabelsChangesNothingEvenAfterAReset)
{
    TextBMFont* text = TextBMFont::create("abc", font);
    text->setString("abc");
    EXPECT_EQ(text->getString(), "abc");

    // The reset puts in an empty label with no font, while the widget keeps its own record of text
    // and font file. From here the two differ.
    text->resetRender();
    EXPECT_EQ(label(text)->getString(), "");
    EXPECT_EQ(label(text)->getBMFontFilePath(), "");
    EXPECT_EQ(text->getString(), "abc");
    EXPECT_EQ(text->getRenderFile().file, font);
    // The new label shows nothing, so the old text goes to it again.
    text->setString("abc");
    EXPECT_EQ(label(text)->getString(), "abc");

    // An empty file name is ignored and the recorded font stays.
    text->setFntFile("");
    EXPECT_EQ(text->getRenderFile().file, font);
}

TEST_F(TextBMFontTest, ACloneUsesTheModelsFontAndText)
{
    TextBMFont* model = TextBMFont::create("abcd", font);
    auto* clone = dynamic_cast<TextBMFont*>(model->clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getString(), "abcd");
    EXPECT_EQ(label(clone)->getBMFontFilePath(), font);
    EXPECT_TRUE(near(clone->getContentSize(), Size(40, 20)));
}

TEST_F(TextBMFontTest, TheStartCharacterIsTheFirstByteOfItsText)
{
    // A character's cell is its code minus the start character, and there are eight cells. From
    // '0', the character '2' is cell 2, while '/' comes out at -1 and is not drawn. With an empty
    // start, '0' is cell 48 and too far. The byte C8 read as signed is -56, so its cells reach
    // from -56 to -49 and miss character 2.
    struct Case {
        const char* what;
        std::string start;
        std::string text;
        bool drawn;
    } cases[] = {
        {"empty start: the first cell is character 0", "", "\x02", true},
        {"empty start: '0' is past the cells", "", "0", false},
        {"start '0'", "0", "27", true},
        {"start '0': a character before it", "0", "/", false},
        {"a byte of 128 or more starts below 0", "\xC8", "\x02", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextAtlas* atlas = TextAtlas::create(c.text, charMap, 4, 4, c.start);
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->getString(), c.text);
        // Called for its effect and not for the result: asking for the size makes the label lay
        // out its text, which fills the letter records read next.
        label(atlas)->getContentSize();
        const auto& letters = label(atlas)->getLetterRecords();
        ASSERT_FALSE(letters.empty());
        EXPECT_EQ(letters[0].valid, c.drawn);
    }
}

TEST_F(TextBMFontTest, AnAtlasSizesByItsCellsAndClonesItsProperties)
{
    TextAtlas* model = TextAtlas::create("123", charMap, 4, 4, "0");
    // Three cells 4 wide give 12. With a fourth character the size is 16 at once, without a frame
    // in between.
    EXPECT_TRUE(near(model->getContentSize(), Size(12, 4)));
    EXPECT_EQ(model->getStringLength(), 3);
    EXPECT_EQ(model->getRenderFile().file, charMap);
    model->setString("1234");
    EXPECT_TRUE(near(model->getContentSize(), Size(16, 4)));

    auto* clone = dynamic_cast<TextAtlas*>(model->clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getString(), "1234");
    EXPECT_EQ(clone->getRenderFile().file, charMap);
    EXPECT_TRUE(near(clone->getContentSize(), Size(16, 4)));
}

TEST_F(TextBMFontTest, EditorFilesCreateThemByName)
{
    struct Case {
        const char* name;
    } cases[] = {{"TextBMFont"}, {"TextAtlas"}};
    for (const Case& c : cases) {
        // A name the factory does not know would end up as null here and stop the test.
        auto* widget = dynamic_cast<Widget*>(ObjectFactory::getInstance()->createObject(c.name));
        ASSERT_NE(widget, nullptr) << c.name;
        EXPECT_EQ(widget->getDescription(), c.name);
    }
}

} // namespace
} // namespace fw::test
