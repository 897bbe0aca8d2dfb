// The label class: its creators, what each setter stores and whether it asks
// for a new layout, failures, and the rebuild of TrueType labels when their
// atlas is purged.
#include <gtest/gtest.h>

#include <string>

#include "2d/text/FontAtlas.h"
#include "2d/text/FontAtlasCache.h"
#include "2d/text/LabelLetter.h"
#include "LabelTestSupport.h"
#include "renderer/Texture2D.h"

namespace fw::test {
namespace {

using LabelTest = LabelFixture;

// The defaults are checked before anything is set. The description ends with the label's text, so
// it is read twice: first with an empty string and the tag -1, then with both changed.
TEST_F(LabelTest, NewLabelIsAnEmptySystemFontLabel)
{
    Label* label = Label::create();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLabelKind(), LabelKind::STRING_TEXTURE);
    EXPECT_EQ(label->getString(), "");
    EXPECT_EQ(label->getContentSize(), Size::ZERO);
    EXPECT_EQ(label->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    EXPECT_EQ(label->getSystemFontName(), "Helvetica");
    EXPECT_EQ(label->getDescription(), "<Label | Tag = -1, Label = >");
    label->setString("Hi");
    label->setTag(7);
    EXPECT_EQ(label->getDescription(), "<Label | Tag = 7, Label = >Hi") << "the text follows the bracket";
}

// Every case runs on its own label that has already been laid out, so the counter shows only what
// the one setter call caused. A setter given the value the label already holds must not cost a
// layout.
TEST_F(LabelTest, SettersStoreWhatTheyMayAndAskForLayoutOnlyOnChange)
{
    struct Case {
        const char* name;
        void (*act)(Label*);
        // True when the call must lead to exactly one layout, false when it must lead to none.
        bool relayout;
    };
    // The "same" rows only work while they repeat the label's state at that moment: "text" comes
    // from the loop below, while white and left/top are what a new label starts with. A change of
    // those defaults turns these rows into real changes.
    const Case cases[] = {
        {"same string", [](Label* l) { l->setString("text"); }, false},
        {"new string", [](Label* l) { l->setString("other"); }, true},
        {"invalid UTF-8 still dirties", [](Label* l) { l->setString("bad\xC3"); }, true},
        {"same text colour", [](Label* l) { l->setTextColor(Color4B(255, 255, 255, 255)); }, false},
        {"new text colour", [](Label* l) { l->setTextColor(Color4B(255, 0, 0, 255)); }, true},
        {"same alignment", [](Label* l) { l->setAlignment(TextHAlignment::LEFT, TextVAlignment::TOP); }, false},
        {"new alignment", [](Label* l) { l->setHorizontalAlignment(TextHAlignment::RIGHT); }, true},
        {"line spacing", [](Label* l) { l->setLineSpacing(4); }, true},
        {"kerning of a system font", [](Label* l) { l->setAdditionalKerning(3); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingLabel* label = CountingLabel::create();
        label->setSystemFontName("DejaVu Sans");
        label->setString("text");
        // Asking for the size carries out the layout that the font and the text above have made
        // due. Without it that layout would run after the counter is cleared, and the rows
        // expecting none would count one.
        label->getContentSize();
        label->layouts = 0;
        c.act(label);
        label->getContentSize();
        // The second request must find nothing left to do: a layout that did not clear the dirty
        // flag would be counted twice here.
        label->getContentSize();
        EXPECT_EQ(label->layouts, c.relayout ? 1 : 0);
    }
}

TEST_F(LabelTest, InvalidUtf8KeepsThePreviousLetters)
{
    Label* label = gridLabel("abc");
    // The byte FF cannot occur in UTF-8, so the text has no valid decoding. The label still stores
    // the raw string, while its letters stay those of the last valid text. The two good characters
    // alone would give two quads, so three show that nothing of the new text was laid out.
    label->setString("xy\xFF");
    EXPECT_EQ(label->getString(), "xy\xFF");
    EXPECT_EQ(label->getStringLength(), 3);
    EXPECT_EQ(quads(label).size(), 3u) << "still lays out abc";
}

TEST_F(LabelTest, BoxSettersFollowTheOverflow)
{
    Label* label = gridLabel("abc");
    // A width of 100 is now set, and it takes the place of the maximum line width: the 30 given
    // next is dropped, and the getter reports 100.
    label->setDimensions(100, 40);
    label->setMaxLineWidth(30);
    EXPECT_EQ(label->getMaxLineWidth(), 100.0f) << "ignored while a width is set";

    // Wrapping is turned off first, so that finding it on again can only come from the change of
    // overflow. That change also drops the height of 40 set above.
    label->enableWrap(false);
    label->setOverflow(LabelOverflow::RESIZE_HEIGHT);
    EXPECT_EQ(label->getHeight(), 0.0f);
    EXPECT_TRUE(label->isWrapEnabled()) << "resize height wraps";
    label->enableWrap(false);
    EXPECT_TRUE(label->isWrapEnabled()) << "and keeps wrapping";
    // While the height follows the text, only the width of a given box is stored, so 100 x 40
    // becomes 100 x 0.
    label->setDimensions(100, 40);
    EXPECT_EQ(label->getDimensions(), Size(100, 0));

    Label* charMap = Label::createWithCharMap(dir / "grid.png", 10, 20, 'a');
    ASSERT_NE(charMap, nullptr);
    charMap->setOverflow(LabelOverflow::SHRINK);
    EXPECT_EQ(charMap->getOverflow(), LabelOverflow::NONE) << "a character map cannot shrink";
}

TEST_F(LabelTest, BitmapFontSizeDefaultsToTheFilesOwn)
{
    // The factor has to be in place before the font is set. The file's size of 20 is then taken as
    // 20 / 2 = 10, whereas a size given by the caller, 30 below, is kept undivided.
    director->setContentScaleFactor(2.0f);
    Label* label = Label::create();
    ASSERT_TRUE(label->setBMFontFilePath(gridFont()));
    EXPECT_EQ(label->getBMFontSize(), kGridFontSize / 2.0f) << "the .fnt size over the content scale factor";
    ASSERT_TRUE(label->setBMFontFilePath(gridFont(), Vec2::ZERO, 30));
    EXPECT_EQ(label->getBMFontSize(), 30.0f);
    director->setContentScaleFactor(1.0f);
    EXPECT_EQ(label->getLabelKind(), LabelKind::BMFONT);
    EXPECT_EQ(label->getBMFontFilePath(), gridFont());
}

TEST_F(LabelTest, MissingFontsGiveNoLabel)
{
    // A file that exists but holds no font is a different failure from a missing one. The creator
    // taking a config returns null for it, while the creator taking a path and a size returns an
    // empty label.
    writeBytes(dir / "notes.ttf", std::string("not a font"));
    EXPECT_EQ(Label::createWithTTF("x", dir / "missing.ttf", 20), nullptr);
    EXPECT_EQ(Label::createWithBMFont(dir / "missing.fnt", "x"), nullptr);
    EXPECT_EQ(Label::createWithCharMap(dir / "missing.plist"), nullptr);
    TTFConfig config;
    config.fontFilePath = dir / "notes.ttf";
    EXPECT_EQ(Label::createWithTTF(config, "x"), nullptr);

    // An existing file that is no font leaves an empty label for the
    // scripts that chain calls on it.
    Label* empty = Label::createWithTTF("x", dir / "notes.ttf", 20);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getLabelKind(), LabelKind::STRING_TEXTURE);
    EXPECT_EQ(empty->getString(), "");

    // Starts from a working label to show that a failed change of font does not fall back to the
    // old one: both the text and the atlas are gone afterwards.
    Label* label = gridLabel("abc");
    EXPECT_FALSE(label->setBMFontFilePath(dir / "missing.fnt"));
    EXPECT_EQ(label->getString(), "") << "a failed font setter resets the label";
    EXPECT_EQ(label->getFontAtlas(), nullptr);
}

TEST_F(LabelTest, EffectGettersReportWhatWasGiven)
{
    Label* label = Label::createWithSystemFont("Hi", "DejaVu Sans", 20);
    // Colours go in as bytes and come back as floats from 0 to 1, so a blue of 255 reads as 1 and
    // the shadow's alpha of 128 as about 0.502.
    label->enableOutline(Color4B(0, 0, 255, 255), 3);
    EXPECT_EQ(label->getOutlineSize(), 3);
    EXPECT_EQ(label->getLabelEffectType(), TextEffect::OUTLINE);
    EXPECT_EQ(label->getEffectColor(), Color4F(0, 0, 1, 1));
    label->enableShadow(Color4B(0, 0, 0, 128), Size(3, -3), 7);
    EXPECT_TRUE(label->isShadowEnabled());
    EXPECT_EQ(label->getShadowBlurRadius(), 0.0f) << "the blur is not kept";
    EXPECT_EQ(label->getShadowOffset(), Size(3, -3));
    EXPECT_NEAR(label->getShadowColor().a, 128 / 255.0f, 1e-6);
}

// Bold is made of one unit of extra kerning and a shadow. Enabling it twice must leave the kerning
// at 1, not 2, and once it is off a further disabling must leave 0, not -1.
TEST_F(LabelTest, BoldAddsKerningOnceAndTakesItAwayWithItsShadow)
{
    Label* label = gridLabel("ab");
    label->enableBold();
    label->enableBold();
    EXPECT_EQ(label->getAdditionalKerning(), 1.0f);
    EXPECT_TRUE(label->isShadowEnabled());
    label->disableEffect(TextEffect::BOLD);
    EXPECT_EQ(label->getAdditionalKerning(), 0.0f);
    EXPECT_FALSE(label->isShadowEnabled());
    label->disableEffect();
    EXPECT_EQ(label->getAdditionalKerning(), 0.0f) << "disabling bold again takes nothing more";
}

TEST_F(LabelTest, StylesOfTheConfigAreAppliedWithIt)
{
    TTFConfig config;
    config.fontFilePath = dejaVuSans();
    config.fontSize = 20;
    config.italics = true;
    config.strikethrough = true;
    Label* label = Label::createWithTTF(config, "Hi");
    ASSERT_NE(label, nullptr);
    // Italics appear as a skew of 12 degrees on the label itself. Strikethrough is drawn by the
    // same node as an underline, so that node exists although no underline was asked for, and it
    // goes when the strikethrough does.
    EXPECT_EQ(label->getRotationSkewX(), 12.0f);
    EXPECT_NE(label->getUnderlineNode(), nullptr);
    label->disableEffect(TextEffect::STRIKETHROUGH);
    EXPECT_EQ(label->getUnderlineNode(), nullptr);
    label->disableEffect(TextEffect::ITALICS);
    EXPECT_EQ(label->getRotationSkewX(), 0.0f);
}

TEST_F(LabelTest, SameConfigTwiceHoldsTheAtlasOnce)
{
    TTFConfig config;
    config.fontFilePath = dejaVuSans();
    config.fontSize = 18;
    Label* label = Label::createWithTTF(config, "Hi");
    ASSERT_NE(label, nullptr);
    FontAtlas* atlas = label->getFontAtlas();
    // Setting the config again finds the same atlas. The count stays at 1 only if the label ends
    // up with a single reference; one taken and not given back would make it 2.
    ASSERT_TRUE(label->setTTFConfig(config));
    EXPECT_EQ(label->getFontAtlas(), atlas);
    EXPECT_EQ(atlas->getReferenceCount(), 1u) << "the label's one reference";
}

TEST_F(LabelTest, PurgedAtlasIsRebuiltForEveryLabelOnIt)
{
    Label* first = Label::createWithTTF("Hello", dejaVuSans(), 24);
    Label* second = Label::createWithTTF("World", dejaVuSans(), 24);
    Label* other = Label::createWithTTF("Other", dejaVuSansMono(), 24);
    ASSERT_TRUE(first && second && other);
    for (Label* label : {first, second, other}) {
        scene->addChild(label);
    }
    // Draws once so that the labels are laid out with the first atlas before it is purged.
    frame(0.02);
    FontAtlas* old = first->getFontAtlas();
    ASSERT_EQ(old, second->getFontAtlas());
    FontAtlas* otherAtlas = other->getFontAtlas();
    // The letter sprite is taken before the purge and kept, so the checks below can tell whether
    // the same sprite is carried over to the new atlas.
    Sprite* letter = first->getLetter(1);
    ASSERT_NE(letter, nullptr);

    // The atlas's own rebuild: it stays alive through both events.
    old->purgeAndRebuild();

    FontAtlas* fresh = first->getFontAtlas();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(second->getFontAtlas(), fresh);
    EXPECT_EQ(other->getFontAtlas(), otherAtlas) << "labels on other atlases are left alone";
    EXPECT_EQ(first->getLetter(1), letter);
    EXPECT_EQ(letter->getTexture(), fresh->pageTexture(0)) << "letter sprites follow the new atlas";
    // One reference each for the first and second labels. This must be read before the cache is
    // asked for the atlas below, because that request takes a reference of its own, which is
    // handed back right after the comparison.
    EXPECT_EQ(fresh->getReferenceCount(), 2u);
    TTFConfig config;
    config.fontFilePath = dejaVuSans();
    config.fontSize = 24;
    FontAtlas* cached = FontAtlasCache::atlasForTTF(config);
    EXPECT_EQ(cached, fresh) << "the cache lists the new atlas";
    FontAtlasCache::giveBackAtlas(cached);

    frame(0.02);
    // One batch node on the new page: the node that drew from the old atlas must not be left
    // beside it.
    EXPECT_EQ(first->getBatchNodes().size(), 1u);
    EXPECT_EQ(first->getBatchNodes()[0]->getTexture(), fresh->pageTexture(0));
}

TEST_F(LabelTest, PurgingTheCacheRebuildsLabelsThatAreDrawn)
{
    Label* label = Label::createWithTTF("Hello", dejaVuSans(), 24);
    ASSERT_NE(label, nullptr);
    label->setPosition(480, 320);
    label->setTextColor(Color4B(255, 0, 0, 255));
    scene->addChild(label);
    frame(0.02);
    // The cache is emptied between two frames and the label itself is not touched, so the second
    // frame has to draw from an atlas rebuilt by the purge.
    FontAtlasCache::purgeCachedData();
    frame(0.02);
    // The label is centred at (480, 320), and so is this 200 x 80 rectangle. Only strongly red
    // pixels count, which leaves out the background and the faint edges of the letters.
    const int red = countPixels(380, 280, 200, 80, [](int r, int g, int b) { return r > 128 && g < 64 && b < 64; });
    EXPECT_GT(red, 50) << "the text is drawn from the rebuilt atlas";
}

} // namespace
} // namespace fw::test
