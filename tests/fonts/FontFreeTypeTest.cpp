// TrueType fonts: sizes in content-scaled pixels, glyph bitmaps with and
// without a stroked outline, kerning, char-map choice, the shared file bytes
// and FreeType's shutdown.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <filesystem>
#include <memory>

#include "../director/DirectorTestSupport.h"
#include "2d/text/FontFreeType.h"
#include "FontTestSupport.h"

namespace fw::test {
namespace {

using FontHandle = std::unique_ptr<FontFreeType, Released>;

// Returns a null handle when create refuses the file or size, so a test asserts on the handle
// before using it. The handle's deleter calls release() at the end of the scope or on reset().
FontHandle openFont(const std::string& file, float size, int outline = 0, bool distanceField = false)
{
    return FontHandle(FontFreeType::create(file, size, GlyphSet::DYNAMIC, "", distanceField, outline));
}

using FontFreeTypeTest = DirectorTest;

TEST_F(FontFreeTypeTest, SizeIsInPointsTimesTheContentScaleFactor)
{
    // The factor is 2 only while the font is being made and is back at 1 before any glyph is
    // rendered. The sizes can therefore match only if the pixel size is fixed at creation: 20
    // points x 2 = 40 pixels, the same as 40 points at factor 1.
    director->setContentScaleFactor(2.0f);
    FontHandle scaled = openFont(dejaVuSans(), 20);
    director->setContentScaleFactor(1.0f);
    FontHandle plain = openFont(dejaVuSans(), 40);
    FontHandle half = openFont(dejaVuSans(), 20);
    ASSERT_TRUE(scaled && plain && half);

    GlyphBitmap a;
    GlyphBitmap b;
    GlyphBitmap c;
    ASSERT_TRUE(scaled->renderGlyph('H', a));
    ASSERT_TRUE(plain->renderGlyph('H', b));
    ASSERT_TRUE(half->renderGlyph('H', c));
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.advance, b.advance);
    EXPECT_EQ(scaled->maxGlyphHeight(), plain->maxGlyphHeight());
    // Heights are whole pixels, so doubling the small one also doubles its rounding, hence the
    // tolerance of 2.
    EXPECT_NEAR(c.height * 2, b.height, 2) << "20 points at factor 1 are half as tall";
    EXPECT_NEAR(b.height, 29, 2) << "a 40-pixel capital H of DejaVu Sans";
}

TEST_F(FontFreeTypeTest, GlyphRectangleAndAdvanceComeFromTheMetrics)
{
    FontHandle font = openFont(dejaVuSans(), 40);
    ASSERT_TRUE(font);
    GlyphBitmap glyph;
    ASSERT_TRUE(font->renderGlyph('H', glyph));
    EXPECT_EQ(glyph.rect.size.width, static_cast<float>(glyph.width));
    EXPECT_EQ(glyph.rect.size.height, static_cast<float>(glyph.height));
    // The rectangle's y counts downward from the baseline: its top is at minus the height and its
    // bottom edge at 0. A glyph with a descender would not meet this equality.
    EXPECT_EQ(glyph.rect.origin.y, -static_cast<float>(glyph.height)) << "H stands on the baseline";
    EXPECT_GT(glyph.rect.origin.x, 0.0f);
    EXPECT_GT(glyph.advance, glyph.width);
    // Without an outline the bitmap has one byte per pixel in rows of glyph.width. This picks
    // column 1 of the middle row; column 0 may be only faintly covered by the edge of the stem.
    EXPECT_NE(glyph.pixels[glyph.width * (glyph.height / 2) + 1], 0) << "the left stem";

    GlyphBitmap space;
    // False does not mean that nothing was filled in. The advance is still set, and a caller that
    // dropped it would run words together.
    EXPECT_FALSE(font->renderGlyph(' ', space)) << "a space has no pixels";
    EXPECT_EQ(space.pixels, nullptr);
    EXPECT_GT(space.advance, 0);
}

TEST_F(FontFreeTypeTest, OutlineIsStrokedAroundTheGlyphInItsOwnChannel)
{
    director->setContentScaleFactor(2.0f);
    // The outline width is given in points like the size, and is scaled by the factor in force
    // when the font is made.
    FontHandle outlined = openFont(dejaVuSans(), 20, 2);
    FontHandle plain = openFont(dejaVuSans(), 20);
    director->setContentScaleFactor(1.0f);
    ASSERT_TRUE(outlined && plain);
    EXPECT_EQ(outlined->outlineSize(), 4.0f) << "2 points at factor 2";

    GlyphBitmap glyph;
    GlyphBitmap blended;
    ASSERT_TRUE(plain->renderGlyph('H', glyph));
    ASSERT_TRUE(outlined->renderGlyph('H', blended));
    // A stroke of radius 4 pixels widens the glyph by 4 on each side.
    EXPECT_NEAR(blended.width, glyph.width + 8, 2);
    EXPECT_NEAR(blended.height, glyph.height + 8, 2);
    EXPECT_NEAR(blended.rect.origin.x, glyph.rect.origin.x - 4, 1);
    // Only x moves out by the stroke's radius. The y origin is expected within a pixel of the
    // plain glyph's, although the bitmap is about 8 rows taller.
    EXPECT_NEAR(blended.rect.origin.y, glyph.rect.origin.y, 1) << "the text stays where it was";
    EXPECT_EQ(blended.advance, glyph.advance);

    long glyphSum = 0;
    long blendedGlyphSum = 0;
    long outlineInFirstColumn = 0;
    long glyphInFirstColumn = 0;
    for (int i = 0; i < glyph.width * glyph.height; ++i) {
        glyphSum += glyph.pixels[i];
    }
    for (int y = 0; y < blended.height; ++y) {
        for (int x = 0; x < blended.width; ++x) {
            // An outlined bitmap has two bytes per pixel, the outline first and the glyph second,
            // with no padding between rows. In a bitmap 30 wide, pixel (3, 2) starts at byte (2 x
            // 30 + 3) x 2 = 126.
            const unsigned char* px = blended.pixels + (y * blended.width + x) * 2;
            blendedGlyphSum += px[1];
            if (x == 0) {
                outlineInFirstColumn += px[0];
                glyphInFirstColumn += px[1];
            }
        }
    }
    // Equal sums show that no coverage was lost or blended away, wherever in the larger bitmap the
    // glyph was placed.
    EXPECT_EQ(blendedGlyphSum, glyphSum) << "the glyph is copied whole into the second byte";
    // The first column lies in the margin that the stroke adds, so it holds outline but nothing of
    // the glyph itself.
    EXPECT_GT(outlineInFirstColumn, 0);
    EXPECT_EQ(glyphInFirstColumn, 0);
}

TEST_F(FontFreeTypeTest, KerningArrayHasTheFontsPairsAfterAZero)
{
    FontHandle kerned = openFont(dejaVuSans(), 40);
    FontHandle mono = openFont(dejaVuSansMono(), 40);
    ASSERT_TRUE(kerned && mono);

    // Starting at -1 makes a call that never sets the count fail the size check below.
    int count = -1;
    // Entry i is the kerning between characters i - 1 and i. The first character has none before
    // it, so the array is as long as the text and starts with 0.
    std::unique_ptr<int[]> pairs = kerned->kerningForText(u"AV", count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(pairs[0], 0);
    EXPECT_LT(pairs[1], 0) << "A and V close up";
    EXPECT_EQ(pairs[1], kerned->horizontalKerning('A', 'V'));

    count = -1;
    pairs = mono->kerningForText(u"AV", count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(pairs[0], 0);
    EXPECT_EQ(pairs[1], 0) << "a face without kerning";

    // Empty text gives a null pointer, not an array of length zero, so callers must test it before
    // indexing.
    EXPECT_EQ(kerned->kerningForText(u"", count), nullptr);
}

TEST_F(FontFreeTypeTest, ReusedKerningArrayMatchesTheFreshOneAskedTwice)
{
    FontHandle kerned = openFont(dejaVuSans(), 40);
    FontHandle mono = openFont(dejaVuSansMono(), 40);
    ASSERT_TRUE(kerned && mono);
    // Nine sevens are one more than the longest text has characters, so a stale entry or a vector
    // that was not shrunk shows up even on the first pass.
    std::vector<int> reused{7, 7, 7, 7, 7, 7, 7, 7, 7};
    // The lengths run 8, 2, 8, 1, 0, so the one vector has to shrink, grow again and end up empty,
    // while both faces take turns filling it.
    for (const std::u16string text : {u"AVAWAYTo", u"AV", u"AVAWAYTo", u"A", u""}) {
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        for (FontFreeType* font : {kerned.get(), mono.get()}) {
            int count = -1;
            const std::unique_ptr<int[]> fresh = font->kerningForText(text, count);
            // The second time the pairs come from the cache.
            for (int pass = 0; pass < 2; ++pass) {
                font->kerningForText(text, reused);
                // The array overload reports empty text as null and the vector overload as an
                // empty vector, so there is nothing to compare element by element.
                if (!fresh) {
                    EXPECT_TRUE(reused.empty());
                    continue;
                }
                ASSERT_EQ(reused.size(), text.size());
                EXPECT_EQ(reused, std::vector<int>(fresh.get(), fresh.get() + count));
            }
        }
    }
    std::vector<int> pairs;
    kerned->kerningForText(u"AV", pairs);
    ASSERT_EQ(pairs.size(), 2u);
    // The loop only shows that the two overloads agree, which they would also do if both returned
    // zeros. This pins the pair to a real, negative value.
    EXPECT_LT(pairs[1], 0) << "the cached pair is the face's";
}

TEST_F(FontFreeTypeTest, UnicodeCharMapIsPreferredElseTheFirstUsableOne)
{
    ScratchDir dir;
    const std::vector<unsigned char> bytes = readBytes(dejaVuSans());
    struct Case {
        const char* name;
        int platform; // -1: unchanged
        int encoding;
        bool opens;
        uint32_t expected;
    };
    const Case cases[] = {
        {"unicode", -1, 0, true, FT_ENCODING_UNICODE},
        {"gb2312 only", 3, 3, true, FT_ENCODING_PRC},
        {"no known encoding", 3, 7, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own path, because fonts made from one path share the bytes already
        // read.
        const std::string path = dir / (std::string(c.name) + ".ttf");
        writeBytes(path, c.platform < 0 ? bytes
                                        : withCharMapsRelabelled(bytes, static_cast<uint16_t>(c.platform),
                                                                 static_cast<uint16_t>(c.encoding)));
        FontHandle font = openFont(path, 20);
        ASSERT_EQ(font != nullptr, c.opens);
        if (font) {
            EXPECT_EQ(font->encoding(), c.expected);
        }
    }
}

TEST_F(FontFreeTypeTest, FilesThatAreNotFontsOrSizesTooLargeAreRefused)
{
    ScratchDir dir;
    writeBytes(dir / "notes.ttf", std::string("this is not a font"));
    writeBytes(dir / "empty.ttf", std::string());
    EXPECT_FALSE(openFont(dir / "missing.ttf", 20));
    EXPECT_FALSE(openFont(dir / "notes.ttf", 20));
    EXPECT_FALSE(openFont(dir / "empty.ttf", 20));
    EXPECT_FALSE(openFont(dejaVuSans(), 1e6f));
    // Every ordered comparison with NaN is false, so a plain "larger than the limit" test would
    // not catch it.
    EXPECT_FALSE(openFont(dejaVuSans(), std::nanf("")));
    EXPECT_TRUE(openFont(dejaVuSans(), 0.0f)) << "FreeType takes tiny sizes as its smallest";
}

TEST_F(FontFreeTypeTest, OneFileIsReadOnceForEverySizeMadeFromIt)
{
    ScratchDir dir;
    const std::string path = dir / "shared.ttf";
    std::filesystem::copy_file(dejaVuSans(), path);
    FontHandle small = openFont(path, 20);
    ASSERT_TRUE(small);
    // With the file gone from the disk, the next open can succeed only from the bytes that the
    // small font keeps alive.
    std::filesystem::remove(path);

    FontHandle large = openFont(path, 30);
    ASSERT_TRUE(large) << "the second size uses the bytes already read";
    GlyphBitmap glyph;
    EXPECT_TRUE(large->renderGlyph('x', glyph));

    // Both fonts have to go before the last open, as either one alone would keep the bytes in use.
    small.reset();
    large.reset();
    EXPECT_FALSE(openFont(path, 20)) << "once no font uses the bytes they are gone";
}

TEST_F(FontFreeTypeTest, ShutdownLeavesLiveFontsWithoutFaces)
{
    FontHandle before = openFont(dejaVuSans(), 20, 1);
    ASSERT_TRUE(before);
    // Shutdown works on FreeType as a whole, not on one font. The object stays valid and must
    // still be released, but its calls now have to cope with having no face.
    FontFreeType::shutdownFreeType();
    EXPECT_FALSE(before->hasFace());
    GlyphBitmap glyph;
    EXPECT_FALSE(before->renderGlyph('x', glyph));
    int count = 0;
    EXPECT_EQ(before->kerningForText(u"AV", count), nullptr);
    // The vector starts with an entry so that a call returning early without clearing it would be
    // noticed.
    std::vector<int> pairs{1};
    before->kerningForText(u"AV", pairs);
    EXPECT_TRUE(pairs.empty()) << "no face, no pairs, cached or not";

    FontHandle after = openFont(dejaVuSans(), 20, 1);
    ASSERT_TRUE(after) << "FreeType starts again on the next font";
    EXPECT_TRUE(after->renderGlyph('x', glyph));
    // The old font is released only after the new one has been opened from the same path. Its
    // cleanup must not give up bytes that now belong to the new font.
    before.reset();
    EXPECT_TRUE(after->renderGlyph('y', glyph)) << "the old font's end leaves the new one's bytes alone";
}

} // namespace
} // namespace fw::test
