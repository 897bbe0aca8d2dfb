// The older label classes as wrappers of the label: what they hand on to the
// inner label, and when their own size follows its size.
#include <fstream>
#include <functional>
#include <sstream>

#include "../label/LabelTestSupport.h"
#include "2d/Sprite.h"
#include "2d/text/LabelBMFont.h"
#include "2d/text/LabelTTF.h"

namespace fw::test {
namespace {

// The size a node stored, without the refresh the wrappers' getter does.
Size storedSize(Node* node)
{
    // The qualified call bypasses virtual dispatch, so the wrapper's override with its refresh
    // does not run.
    return node->Node::getContentSize();
}

class LabelWrapperTest : public GLDirectorTest {
protected:
    void SetUp() override
    {
        GLDirectorTest::SetUp();
        // Without a context there is nothing to draw on: scene stays null and no font file is
        // written.
        if (!context) {
            return;
        }
        scene = Scene::create();
        director->runWithScene(scene);
        writeGridFont(dir.path());
    }
    std::string gridFont() const { return dir / "grid.fnt"; }

    Scene* scene = nullptr;
    ScratchDir dir;
};

TEST_F(LabelWrapperTest, ASystemFontLabelDescribesItsFontAndText)
{
    LabelTTF* label = LabelTTF::create("Hi", "DejaVu Sans", 24);
    // The size is printed as a float with six decimals, so 24 appears as 24.000000.
    EXPECT_EQ(label->getDescription(), "<LabelTTF | FontName = DejaVu Sans, FontSize = 24.000000, Label = 'Hi'>");
    EXPECT_EQ(label->getRenderLabel()->getHorizontalAlignment(), TextHAlignment::CENTER);
    EXPECT_EQ(label->getRenderLabel()->getParent(), label);
    EXPECT_EQ(label->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
}

TEST_F(LabelWrapperTest, ASystemFontLabelsSizeIsCurrentWhenAskedAndCopiedWhenDrawn)
{
    LabelTTF* label = LabelTTF::create("Hi", "DejaVu Sans", 24);
    // The label has to be in the running scene, or frame() would not visit it and the size would
    // not be copied.
    scene->addChild(label);
    const float shortWidth = label->getContentSize().width;
    EXPECT_GT(shortWidth, 0.0f);

    label->setString("Hello there");
    EXPECT_EQ(storedSize(label).width, shortWidth) << "copied lazily";
    frame();
    EXPECT_GT(storedSize(label).width, shortWidth) << "the visit copied it";

    label->setString("Hi");
    // The stored width is still that of the longer text from the last frame, so the short width
    // can only come from a refresh inside the getter.
    EXPECT_EQ(label->getContentSize().width, shortWidth) << "the getter is current at once";
}

TEST_F(LabelWrapperTest, ASystemFontLabelHandsItsEffectsAndFlipsToTheInnerLabel)
{
    LabelTTF* label = LabelTTF::create("Hi", "DejaVu Sans", 24);
    Label* inner = label->getRenderLabel();

    label->enableShadow(Size(2, -2), 0.5f, 1.0f);
    EXPECT_TRUE(inner->isShadowEnabled());
    // Half opacity is 127.5 of 255 and is cut to a whole byte, hence 127.
    EXPECT_NEAR(inner->getShadowColor().a * 255.0f, 127.0f, 1e-3f);

    label->enableStroke(Color3B(255, 0, 0), 2.0f);
    EXPECT_EQ(inner->getLabelEffectType(), TextEffect::OUTLINE);
    label->disableShadow();
    EXPECT_EQ(inner->getLabelEffectType(), TextEffect::NORMAL) << "the stroke goes with the shadow";
    EXPECT_FALSE(inner->isShadowEnabled());

    // Numbers a script may pass do not break the conversions.
    label->enableShadow(Size(1, 1), 7.0f, NAN);
    // Opacity 7 must be limited to 1. Cut down to a byte instead, 7 * 255 = 1785 would wrap to
    // 249, an alpha of about 0.976, which the tolerance rejects.
    EXPECT_NEAR(inner->getShadowColor().a, 1.0f, 1e-3f);

    // An odd scale shows that a flip sets the scale outright: it becomes -1 rather than -3, and
    // flipping back gives 1, not the earlier 3.
    inner->setScaleX(3.0f);
    label->setFlippedX(true);
    EXPECT_EQ(inner->getScaleX(), -1.0f);
    label->setFlippedX(false);
    EXPECT_EQ(inner->getScaleX(), 1.0f);
    label->setFlippedY(true);
    EXPECT_EQ(inner->getScaleY(), -1.0f);

    label->setFontFillColor(Color3B(10, 20, 30));
    // The fill colour has no alpha of its own, so the inner label gets it fully opaque.
    EXPECT_EQ(inner->getTextColor(), Color4B(10, 20, 30, 255));
    EXPECT_EQ(label->getTextDefinition()._fontFillColor, Color3B(10, 20, 30));
}

TEST_F(LabelWrapperTest, ABitmapFontLabelNeedsAFontItCanRead)
{
    EXPECT_EQ(LabelBMFont::create("abc", dir / "missing.fnt"), nullptr);
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // create reads it.
    std::ofstream(dir / "junk.fnt") << "not a font at all";
    EXPECT_EQ(LabelBMFont::create("abc", dir / "junk.fnt"), nullptr);

    LabelBMFont* label = LabelBMFont::create("abc", gridFont());
    ASSERT_NE(label, nullptr);
    label->setTag(5);
    EXPECT_EQ(label->getDescription(), "<LabelBMFont | Tag = 5, Label = 'abc'>");
    EXPECT_EQ(label->getFntFile(), gridFont());
}

TEST_F(LabelWrapperTest, ABitmapFontLabelCopiesTheSizeAfterEachTextOrLayoutChange)
{
    LabelBMFont* label = LabelBMFont::create("abc", gridFont());
    ASSERT_NE(label, nullptr);
    Label* inner = label->getRenderLabel();
    // Three cells on one line. Unlike the system font label, this wrapper has its size stored
    // right after creation, with no query or frame.
    EXPECT_EQ(storedSize(label), Size(3 * kCellWidth, kCellHeight));

    // The rows act on the same label one after another, so their order matters: the width applies
    // to the longer text set in the first row, and the last two rows to a label that has a width.
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"setString", [&] { label->setString("abcdefgh ijk"); }},
        {"setWidth", [&] { label->setWidth(45); }},
        {"setLineBreakWithoutSpace", [&] { label->setLineBreakWithoutSpace(true); }},
        {"setAlignment", [&] { label->setAlignment(TextHAlignment::RIGHT); }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        change.change();
        // Read through storedSize, because the wrapper's own getter could refresh the size and
        // hide a missing copy.
        EXPECT_EQ(storedSize(label), inner->getContentSize());
    }
}

TEST_F(LabelWrapperTest, ChangingTheBitmapFontWaitsForTheNextSizeQuery)
{
    // The same cells with lines twice as tall.
    std::ifstream in(gridFont());
    std::stringstream text;
    text << in.rdbuf();
    std::string tall = text.str();
    // The 13 is the length of "lineHeight=20". The font file must contain that text, since replace
    // throws when find comes back empty-handed.
    tall.replace(tall.find("lineHeight=20"), 13, "lineHeight=40");
    std::ofstream(dir / "tall.fnt") << tall;

    // Two lines, so that a changed line height shows in the label's height.
    LabelBMFont* label = LabelBMFont::create("a\nb", gridFont());
    ASSERT_NE(label, nullptr);
    const Size before = storedSize(label);
    FontAtlas* atlas = label->getRenderLabel()->getFontAtlas();

    label->setFntFile(gridFont(), Vec2(3, 3));
    EXPECT_EQ(label->getRenderLabel()->getFontAtlas(), atlas) << "the current file, whatever the offset";

    label->setFntFile(dir / "tall.fnt");
    EXPECT_EQ(label->getFntFile(), dir / "tall.fnt");
    // This has to come before the getContentSize call below, which refreshes the stored size. The
    // file name is new at once, while the size is still the old one.
    EXPECT_EQ(storedSize(label), before);
    EXPECT_GT(label->getContentSize().height, before.height);
    EXPECT_EQ(storedSize(label), label->getRenderLabel()->getContentSize());
}

TEST_F(LabelWrapperTest, ABitmapFontLabelAnswersItsLettersAsChildrenByTag)
{
    LabelBMFont* label = LabelBMFont::create("abc", gridFont());
    ASSERT_NE(label, nullptr);
    // The tag is taken as the letter's index, so "abc" answers to 0, 1 and 2, and 3 finds nothing.
    Node* first = label->getChildByTag(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, label->getRenderLabel()->getLetter(0));
    EXPECT_EQ(first->getParent(), label->getRenderLabel()) << "a letter of the inner label";
    EXPECT_EQ(label->getChildByTag(3), nullptr);

    label->setColor(Color3B(255, 0, 0));
    EXPECT_EQ(label->getRenderLabel()->getColor(), Color3B(255, 0, 0));
    // The colour goes to the inner label alone; the wrapper's own stays white.
    EXPECT_EQ(label->getColor(), Color3B(255, 255, 255));
}

} // namespace
} // namespace fw::test
