// TrueType glyph atlases: pages and their formats, placing glyphs row by row
// and page by page, uploading only what changed, spaces and glyphs too large
// for a page, letter scaling, the GBK glyph codes of GB2312 faces, and the
// purge-and-rebuild events.
#include <gtest/gtest.h>

#include <iconv.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>
#include <vector>

#include "../director/DirectorTestSupport.h"
#include "2d/text/FontAtlas.h"
#include "2d/text/FontFreeType.h"
#include "FontTestSupport.h"
#include "GLCallRecorder.h"
#include "renderer/Texture2D.h"

namespace fw::test {
namespace {

using AtlasHandle = std::unique_ptr<FontAtlas, Released>;

// The atlas of a new TrueType font (the atlas owns the font).
AtlasHandle makeAtlas(const std::string& file, float size, int outline = 0, bool distanceField = false)
{
    FontFreeType* font = FontFreeType::create(file, size, GlyphSet::DYNAMIC, "", distanceField, outline);
    if (!font) {
        return nullptr;
    }
    // The new atlas carries the caller's reference.
    FontAtlas* atlas = font->makeFontAtlas();
    // Drops whatever was autoreleased while the font and atlas were made, so that it does not
    // linger past this helper. The atlas keeps the one reference that the handle's deleter later
    // gives up.
    PoolManager::getInstance()->getCurrentPool()->clear();
    return AtlasHandle(atlas);
}

// The first `count` CJK ideographs from U+4E00.
std::u16string ideographs(int count)
{
    // The characters are consecutive and stay inside the 16-bit range, so one code unit is one
    // glyph and text.front() and text.back() are whole characters.
    std::u16string text;
    for (int i = 0; i < count; ++i) {
        text += static_cast<char16_t>(0x4E00 + i);
    }
    return text;
}

// The uploads the atlas made into its pages since the test began.
struct Upload {
    int x, y, width, height;
    GLenum format;
    std::vector<unsigned char> pixels;
};

std::vector<Upload> uploads()
{
    std::vector<Upload> out;
    // The recorded integers follow the argument order of glTexSubImage2D. Indexes 0 and 1 are the
    // target and the mip level, so the rectangle starts at 2 and the format is at 6.
    for (const GLCall& call : GLCallRecorder::callsNamed("glTexSubImage2D")) {
        out.push_back(Upload{static_cast<int>(call.ints[2]), static_cast<int>(call.ints[3]),
                             static_cast<int>(call.ints[4]), static_cast<int>(call.ints[5]),
                             static_cast<GLenum>(call.ints[6]), call.bytes});
    }
    return out;
}

class FontAtlasTest : public GLDirectorTest {
protected:
    // The recorder is cleared after the base class has set up, so GL calls made during that setup
    // are not counted among the test's uploads.
    void SetUp() override
    {
        GLDirectorTest::SetUp();
        GLCallRecorder::clear();
    }
};

TEST_F(FontAtlasTest, PageFormatFollowsTheOutline)
{
    struct Case {
        const char* name;
        int outline;
        PixelFormat format;
    };
    const Case cases[] = {{"coverage", 0, PixelFormat::A8}, {"outlined", 2, PixelFormat::AI88}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AtlasHandle atlas = makeAtlas(dejaVuSans(), 20, c.outline);
        ASSERT_TRUE(atlas);
        // The first page exists before any letter has been prepared. Asking for a page past the
        // last gives null instead of failing.
        ASSERT_EQ(atlas->pageTextures().size(), 1u);
        Texture2D* page = atlas->pageTexture(0);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->getPixelFormat(), c.format);
        EXPECT_EQ(page->getPixelsWide(), 512);
        EXPECT_EQ(page->getPixelsHigh(), 512);
        EXPECT_EQ(atlas->pageTexture(1), nullptr);
    }
}

// An outline of 3 pixels adds 3 above and 3 below the line, hence 6 in all.
TEST_F(FontAtlasTest, LineHeightGrowsByTwiceTheOutline)
{
    AtlasHandle plain = makeAtlas(dejaVuSans(), 20);
    AtlasHandle outlined = makeAtlas(dejaVuSans(), 20, 3);
    ASSERT_TRUE(plain && outlined);
    EXPECT_EQ(outlined->atlasLineHeight(), plain->atlasLineHeight() + 6.0f);
}

// H is the first glyph placed and so takes the corner of page 0; o follows in the same row after a
// gap of one pixel. The recorded pixels are then compared with those two rectangles.
TEST_F(FontAtlasTest, GlyphPixelsLandWhereTheDefinitionSays)
{
    AtlasHandle atlas = makeAtlas(dejaVuSans(), 40);
    ASSERT_TRUE(atlas);
    ASSERT_TRUE(atlas->prepareLetters(u"Ho"));
    ASSERT_EQ(uploads().size(), 1u) << "one upload for the call";
    const Upload upload = uploads()[0];
    EXPECT_EQ(upload.y, 0);
    EXPECT_EQ(upload.width, 512);
    EXPECT_EQ(upload.format, static_cast<GLenum>(GL_ALPHA));

    LetterDefinition h;
    LetterDefinition o;
    ASSERT_TRUE(atlas->findLetter('H', h));
    ASSERT_TRUE(atlas->findLetter('o', o));
    EXPECT_EQ(h.page, 0);
    EXPECT_EQ(h.u, 0.0f);
    EXPECT_EQ(h.v, 0.0f);
    EXPECT_EQ(o.u, h.width + 1.0f) << "glyphs in a row are one pixel apart";
    EXPECT_EQ(o.v, 0.0f);

    // Every covered pixel of the upload lies inside one of the rectangles.
    long inside = 0;
    // The upload starts at row 0 and is as wide as the page, so its x and y can be compared
    // directly with the page positions in the definitions.
    for (int y = 0; y < upload.height; ++y) {
        for (int x = 0; x < upload.width; ++x) {
            if (upload.pixels[static_cast<size_t>(y) * upload.width + x] == 0) {
                continue;
            }
            const bool inH = x >= h.u && x < h.u + h.width && y >= h.v && y < h.v + h.height;
            const bool inO = x >= o.u && x < o.u + o.width && y >= o.v && y < o.v + o.height;
            ASSERT_TRUE(inH || inO) << x << "," << y;
            ++inside;
        }
    }
    // Keeps the loop from passing on a blank upload, in which no pixel would have reached the
    // rectangle check.
    EXPECT_GT(inside, 100);
}

// The return value tells whether anything new was rendered. "hello" brings four distinct letters,
// "lol" uses only known ones and "help" adds p, which makes five letters and exactly one more
// upload.
TEST_F(FontAtlasTest, SameTextTwiceRendersNothingTheSecondTime)
{
    AtlasHandle atlas = makeAtlas(dejaVuSans(), 20);
    ASSERT_TRUE(atlas);
    EXPECT_TRUE(atlas->prepareLetters(u"hello"));
    const size_t afterFirst = uploads().size();
    EXPECT_FALSE(atlas->prepareLetters(u"hello"));
    EXPECT_FALSE(atlas->prepareLetters(u"lol"));
    EXPECT_EQ(uploads().size(), afterFirst);
    EXPECT_TRUE(atlas->prepareLetters(u"help")) << "only p is new";
    ASSERT_EQ(uploads().size(), afterFirst + 1);
    EXPECT_EQ(atlas->letters().size(), 5u);
}

// A space has no pixels but still goes through placement: a width of 0 plus the one-pixel gap
// moves the pen by 1. After the space and the no-break space, x therefore starts at column 2.
TEST_F(FontAtlasTest, SpacesAreValidWithoutARectangleAndMoveThePenOnePixel)
{
    AtlasHandle atlas = makeAtlas(dejaVuSans(), 20);
    ASSERT_TRUE(atlas);
    ASSERT_TRUE(atlas->prepareLetters(u" \u00A0"));
    for (char16_t space : {u' ', u'\u00A0'}) {
        LetterDefinition def;
        EXPECT_TRUE(atlas->findLetter(space, def));
        EXPECT_EQ(def.width, 0.0f);
        EXPECT_EQ(def.height, 0.0f);
        EXPECT_GT(def.advance, 0);
    }
    ASSERT_TRUE(atlas->prepareLetters(u"x"));
    LetterDefinition x;
    ASSERT_TRUE(atlas->findLetter('x', x));
    EXPECT_EQ(x.u, 2.0f);
}

TEST_F(FontAtlasTest, PaddingAndOffsetsLeaveRoomAroundEachGlyph)
{
    struct Case {
        const char* name;
        bool distanceField;
        int padding;
    };
    const Case cases[] = {{"coverage", false, 0}, {"distance field", true, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AtlasHandle atlas = makeAtlas(dejaVuSans(), 30, 0, c.distanceField);
        ASSERT_TRUE(atlas);
        auto* font = static_cast<FontFreeType*>(atlas->font());
        GlyphBitmap glyph;
        // Rendering the glyph directly gives its bare rectangle, against which the padded one in
        // the atlas is measured.
        ASSERT_TRUE(font->renderGlyph('k', glyph));
        ASSERT_TRUE(atlas->prepareLetters(u"k"));
        LetterDefinition k;
        ASSERT_TRUE(atlas->findLetter('k', k));
        // Each side gets half the padding plus one pixel. For plain coverage that is 2 more in
        // width and an offset of -1; for a distance field it is 6 + 2 = 8 more and an offset of
        // -(3 + 1) = -4. If size and offset did not change together, the glyph would shift on
        // screen.
        EXPECT_EQ(k.width, glyph.rect.size.width + c.padding + 2);
        EXPECT_EQ(k.height, glyph.rect.size.height + c.padding + 2);
        EXPECT_EQ(k.offsetX, glyph.rect.origin.x - c.padding / 2 - 1);
        // The vertical offset is counted from the top of the line, so the ascender is added to the
        // glyph's own origin.
        EXPECT_EQ(k.offsetY, font->fontAscender() + glyph.rect.origin.y - c.padding / 2 - 1);
    }
}

TEST_F(FontAtlasTest, DefinitionsArePointsUnderAContentScaleFactor)
{
    // The factor has to be set while the letters are prepared, because that is when pixels are
    // turned into points. It is put back before the checks, which read the stored definitions.
    director->setContentScaleFactor(2.0f);
    AtlasHandle atlas = makeAtlas(dejaVuSans(), 20);
    ASSERT_TRUE(atlas);
    ASSERT_TRUE(atlas->prepareLetters(u"ab"));
    director->setContentScaleFactor(1.0f);
    LetterDefinition a;
    LetterDefinition b;
    ASSERT_TRUE(atlas->findLetter('a', a));
    ASSERT_TRUE(atlas->findLetter('b', b));
    EXPECT_EQ(b.u, a.width + 0.5f) << "the one-pixel gap is half a point";
    // Twice the width in points is the rectangle in pixels, and the 4 is slack for the border and
    // side bearings. An advance that had been halved as well would fall short of this.
    EXPECT_GT(a.advance, 2 * a.width - 4) << "advances stay in pixels";
}

// At this size 300 ideographs need at least three pages of 512 by 512. Glyphs are placed in text
// order, so the last character lies on the last page and its page number plus one is the page
// count.
TEST_F(FontAtlasTest, FullPageOpensTheNextAndPlacedLettersStay)
{
    AtlasHandle atlas = makeAtlas(wqyMicroHei(), 48);
    ASSERT_TRUE(atlas);
    const std::u16string text = ideographs(300);
    ASSERT_TRUE(atlas->prepareLetters(text));

    LetterDefinition first;
    LetterDefinition last;
    ASSERT_TRUE(atlas->findLetter(text.front(), first));
    ASSERT_TRUE(atlas->findLetter(text.back(), last));
    EXPECT_EQ(first.page, 0);
    EXPECT_GE(last.page, 2);
    const auto pages = static_cast<size_t>(last.page + 1);
    EXPECT_EQ(atlas->pageTextures().size(), pages);
    // One upload when each page fills up, one at the end.
    const std::vector<Upload> made = uploads();
    ASSERT_EQ(made.size(), pages);
    // The upload for a page that has filled up reaches down to the page's last row.
    EXPECT_EQ(made[0].y + made[0].height, 512);

    // No two glyphs of a page overlap, and all lie on the page.
    std::vector<LetterDefinition> placed;
    for (char16_t unit : text) {
        LetterDefinition def;
        ASSERT_TRUE(atlas->findLetter(unit, def));
        // A glyph missing from the face or too large for the page would have an empty rectangle
        // and slip through the overlap check below, so the width is checked first.
        ASSERT_GT(def.width, 0.0f);
        ASSERT_LE(def.u + def.width, 512.0f);
        ASSERT_LE(def.v + def.height, 512.0f);
        for (const LetterDefinition& other : placed) {
            // Two rectangles are apart when they are on different pages or when one begins at or
            // after the other's end along either axis. Touching edges count as apart.
            const bool apart = def.page != other.page || def.u >= other.u + other.width ||
                               other.u >= def.u + def.width || def.v >= other.v + other.height ||
                               other.v >= def.v + def.height;
            ASSERT_TRUE(apart) << "glyph " << static_cast<int>(unit);
        }
        placed.push_back(def);
    }
}

// W at this size is wider than the 512-pixel page, so it gets no rectangle but stays valid with
// its advance, and the text after it keeps its position. The dot comes second to show that a glyph
// without a place does not stop the ones that follow.
TEST_F(FontAtlasTest, GlyphLargerThanAPageKeepsOnlyItsAdvance)
{
    AtlasHandle atlas = makeAtlas(dejaVuSans(), 700);
    ASSERT_TRUE(atlas);
    ASSERT_TRUE(atlas->prepareLetters(u"W."));
    LetterDefinition w;
    LetterDefinition dot;
    EXPECT_TRUE(atlas->findLetter('W', w));
    EXPECT_EQ(w.width, 0.0f);
    EXPECT_GT(w.advance, 512);
    EXPECT_TRUE(atlas->findLetter('.', dot));
    EXPECT_GT(dot.width, 0.0f);
    EXPECT_LE(dot.v + dot.height, 512.0f);
}

// Halving turns the advance of 7 into 3.5, which is stored as 3 because advances are whole
// numbers. The offsets of 3 and -5 are left unscaled. The atlas has no font, so its letters come
// from addLetter alone and preparing text reports nothing new.
TEST_F(FontAtlasTest, ScalingLettersScalesRectanglesAndTruncatesAdvances)
{
    FontAtlas atlas(nullptr);
    LetterDefinition def;
    def.u = 10;
    def.v = 20;
    def.width = 8;
    def.height = 12;
    def.offsetX = 3;
    def.offsetY = -5;
    def.advance = 7;
    def.valid = true;
    atlas.addLetter('a', def);
    atlas.scaleLetters(0.5f);
    LetterDefinition scaled;
    ASSERT_TRUE(atlas.findLetter('a', scaled));
    EXPECT_EQ(scaled.u, 5.0f);
    EXPECT_EQ(scaled.v, 10.0f);
    EXPECT_EQ(scaled.width, 4.0f);
    EXPECT_EQ(scaled.height, 6.0f);
    EXPECT_EQ(scaled.advance, 3);
    EXPECT_EQ(scaled.offsetX, 3.0f);
    EXPECT_EQ(scaled.offsetY, -5.0f);
    EXPECT_FALSE(atlas.prepareLetters(u"a b")) << "only TrueType atlases render on demand";
}

TEST(FontAtlasGbkTest, LatinMapsToItselfAndOthersToTheirGbkBytes)
{
    // iconv_open takes the target encoding first and the source second. The source is UTF-16LE
    // because the char16_t text is handed over in memory order on a little-endian machine. Failure
    // is reported as -1 cast to the handle type, not as null.
    iconv_t converter = iconv_open("GBK//TRANSLIT", "UTF-16LE");
    ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
    struct Case {
        std::u16string text;
        std::vector<uint32_t> codes;
    };
    // A two-byte character becomes one code with its first byte on top: D6 D0 gives 0xD6D0. Latin
    // letters take one byte and the others two, so mixing them in both orders checks that the
    // position in the converted bytes keeps step with the text.
    const Case cases[] = {
        {u"A\u4E2D", {65, 0xD6D0}}, // 中 follows the letter's one byte
        {u"\u4E2DA", {0xD6D0, 65}},
        {u"\u4E2D\u6587x", {0xD6D0, 0xCEC4, 'x'}}, // 中文
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FontAtlas::mapToGbk(c.text, converter), c.codes);
    }
    iconv_close(converter);
    // Letters in the Latin range do not need the converter, so A still maps to 65 when the handle
    // is the failure value.
    const std::vector<uint32_t> expected = {65, 0};
    EXPECT_EQ(FontAtlas::mapToGbk(u"A\u4E2D", reinterpret_cast<void*>(-1)), expected)
        << "without a converter the others map to 0";
}

TEST_F(FontAtlasTest, GbkFaceRendersThroughGbkCodes)
{
    ScratchDir dir;
    const std::string path = dir / "gb.ttf";
    // Platform 3 with encoding 3 is the TrueType label for a PRC character map. Just the label
    // changes and the table keeps its Unicode entries, so the test uses A, whose code is 65 in
    // both encodings.
    writeBytes(path, withCharMapsRelabelled(readBytes(dejaVuSans()), 3, 3));
    AtlasHandle atlas = makeAtlas(path, 20);
    ASSERT_TRUE(atlas);
    ASSERT_EQ(static_cast<FontFreeType*>(atlas->font())->encoding(), static_cast<uint32_t>(FT_ENCODING_PRC));
    ASSERT_TRUE(atlas->prepareLetters(u"A"));
    LetterDefinition a;
    EXPECT_TRUE(atlas->findLetter('A', a));
    EXPECT_GT(a.width, 0.0f) << "code 65 finds the face's A";
}

TEST_F(FontAtlasTest, PurgeAndRebuildTellsTheLabelsAndOutlivesThem)
{
    // The raw pointer takes the reference out of the handle, because the purge listener below
    // gives it up; a handle would release it a second time.
    FontAtlas* atlas = makeAtlas(dejaVuSans(), 20).release();
    std::vector<std::string> seen;
    auto* dispatcher = director->getEventDispatcher();
    dispatcher->addCustomEventListener(FontAtlas::CMD_PURGE_FONTATLAS, [&](EventCustom* event) {
        seen.push_back("purge");
        EXPECT_EQ(event->getUserData(), atlas);
        atlas->release(); // the last holder lets go during the first event
    });
    dispatcher->addCustomEventListener(FontAtlas::CMD_RESET_FONTATLAS, [&](EventCustom* event) {
        seen.push_back("reset");
        EXPECT_EQ(event->getUserData(), atlas);
        EXPECT_GT(atlas->atlasLineHeight(), 0.0f) << "still a live object";
    });
    // The atlas has to hold itself alive between the two events, as the listener drops the last
    // outside reference during the first. Once this call returns, the pointer must not be used to
    // reach the object.
    atlas->purgeAndRebuild();
    // Comparing the whole list checks the order and also that each event arrived exactly once.
    EXPECT_EQ(seen, (std::vector<std::string>{"purge", "reset"}));
}

} // namespace
} // namespace fw::test
