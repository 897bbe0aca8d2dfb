// Bitmap fonts: the text and binary .fnt readers, bounded against bad files,
// and the atlas a bitmap font fills from its configuration and page image.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../director/DirectorTestSupport.h"
#include "2d/text/BMFontConfiguration.h"
#include "2d/text/FontAtlas.h"
#include "2d/text/FontAtlasCache.h"
#include "2d/text/FontFNT.h"
#include "FontTestSupport.h"
#include "LogCapture.h"
#include "renderer/Texture2D.h"

namespace fw::test {
namespace {

// A parsed configuration of the given contents, as if read from fnt.
std::unique_ptr<BMFontConfiguration, Released> parsed(const std::string& contents,
                                                      const std::string& fnt = "fonts/test.fnt")
{
    // The contents are parsed twice: create() reads them from a scratch file and decides whether
    // they are a font at all, then parse() repeats the work under the caller's file name. If
    // create() gives null, the returned pointer is empty, which the tests read as a refusal.
    ScratchDir dir;
    writeBytes(dir / "f.fnt", contents);
    BMFontConfiguration* configuration = BMFontConfiguration::create(dir / "f.fnt");
    if (configuration) {
        // Gives the returned pointer a reference of its own, to be let go through its Released
        // deleter.
        configuration->retain();
        // Page names resolve against the file the caller names.
        configuration->parse(contents, fnt);
    }
    return std::unique_ptr<BMFontConfiguration, Released>(configuration);
}

// The values are picked to show mix-ups: four different paddings, a negative offset, one id above
// 65535, and a "chars" line that begins like a "char" line.
const char* const kTextFont =
    "info face=\"Test\" size=32 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
    "padding=1,2,3,4 spacing=1,1\n"
    "common lineHeight=36 base=29 scaleW=256 scaleH=256 pages=1 packed=0\n"
    "page id=0 file=\"page.png\"\n"
    "chars count=3\n"
    "char id=65 x=10 y=20 width=18 height=24 xoffset=1 yoffset=5 xadvance=19 page=0 chnl=15\n"
    "char id=86 x=40 y=20 width=17 height=24 xoffset=-1 yoffset=5 xadvance=18 page=0 chnl=15\n"
    "char id=70000 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=4 page=0 chnl=15\n"
    "kernings count=1\n"
    "kerning first=65 second=86 amount=-2\n";

TEST(BMFontConfigurationTest, TextFileGivesGlyphsKerningAndPage)
{
    auto config = parsed(kTextFont);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->fontSize(), 32);
    EXPECT_EQ(config->commonHeight(), 36);
    EXPECT_EQ(config->padding().top, 1);
    EXPECT_EQ(config->padding().right, 2);
    EXPECT_EQ(config->padding().bottom, 3);
    EXPECT_EQ(config->padding().left, 4);
    // The page is named relative to the font file, so "page.png" in "fonts/test.fnt" becomes
    // "fonts/page.png".
    EXPECT_EQ(config->atlasName(), "fonts/page.png");
    EXPECT_EQ(config->characterSet(), (std::set<uint32_t>{65, 86, 70000}));
    const GlyphRecord& v = config->glyphs().at(86);
    EXPECT_EQ(v.x, 40.0f);
    EXPECT_EQ(v.width, 17.0f);
    EXPECT_EQ(v.offsetX, -1);
    EXPECT_EQ(v.offsetY, 5);
    EXPECT_EQ(v.advance, 18);
    EXPECT_EQ(config->kerning('A', 'V'), -2);
    // Kerning belongs to an ordered pair; the reverse of a listed pair is a different pair, and an
    // unlisted one gives 0.
    EXPECT_EQ(config->kerning('V', 'A'), 0);
    EXPECT_EQ(config->glyphs().count(3), 0u) << "the chars count line is not a character";
}

TEST(BMFontConfigurationTest, BadAndOddTextLinesAreReadWithinBounds)
{
    struct Case {
        const char* name;
        std::string contents;
        uint32_t id; // the glyph to look at
        bool present;
        float x;
        int advance;
    };
    // The keys before the spaces take 55 bytes, so "xadvance" starts at byte 655, well past the
    // cut at 511. The glyph keeps x=7 and its advance stays 0.
    const std::string longLine =
        "char id=66 x=7 y=0 width=1 height=1 xoffset=0 yoffset=0" + std::string(600, ' ') + "xadvance=9\n";
    // A last line with no line feed is dropped whole, so glyph 66 is absent there. Of the two
    // oversized numbers, x=1e99 is expected as 0, while the advance stops at 32767, the largest
    // signed 16-bit value.
    const Case cases[] = {
        {"last line without a line feed", "char id=65 x=1\nchar id=66 x=2", 66, false, 0, 0},
        {"line past 511 bytes is cut", longLine, 66, true, 7, 0},
        {"missing keys keep what was read", "char id=67 x=3 yoffset=1\n", 67, true, 3, 0},
        {"no id, no glyph", "char x=3 y=4\n", 0, false, 0, 0},
        {"windows line ends", "char id=68 x=5 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=6\r\n", 68, true, 5, 6},
        {"numbers out of range are clamped",
         "char id=69 x=1e99 y=0 width=1 height=1 xoffset=0 yoffset=0 "
         "xadvance=99999999999\n",
         69, true, 0, 32767},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto config = parsed(c.contents);
        ASSERT_TRUE(config);
        auto it = config->glyphs().find(c.id);
        // Has to be a fatal check: on a mismatch the iterator may be end(), and the lines below
        // would dereference it.
        ASSERT_EQ(it != config->glyphs().end(), c.present);
        if (c.present) {
            EXPECT_EQ(it->second.x, c.x);
            EXPECT_EQ(it->second.advance, c.advance);
        }
    }
}

TEST(BMFontConfigurationTest, PageNamesAreCutAndKerningNeedsAllThreeKeys)
{
    const std::string longName(300, 'p');
    // "x.fnt" has no folder part, so the atlas name is the page name alone and its length can be
    // compared exactly: 300 characters come back as 254. The first kerning line lacks an amount,
    // so its pair reads as 0, yet the line after it is still taken.
    auto config = parsed("page id=0 file=\"" + longName +
                             "\"\nkerning first=65 second=66\n"
                             "kerning first=1 second=2 amount=3\n",
                         "x.fnt");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->atlasName(), std::string(254, 'p'));
    EXPECT_EQ(config->kerning('A', 'B'), 0);
    EXPECT_EQ(config->kerning(1, 2), 3);
}

TEST(BMFontConfigurationTest, FilesThatAreNotFontsGiveNoConfiguration)
{
    // The length is given because the text starts with a NUL; without it the string would be empty
    // and repeat the next check.
    EXPECT_FALSE(parsed(std::string("\0info face", 10)));
    EXPECT_FALSE(parsed(""));
    EXPECT_EQ(BMFontConfiguration::create("/nonexistent/f.fnt"), nullptr);
}

// Builds the binary counterpart of kTextFont: the same size, line height, padding and metrics for
// A and V, but without glyph 70000 and with two more kerning pairs. The page name is a parameter
// so that tests can also supply names that must be refused.
std::string binaryFont(const std::string& pageName)
{
    // The block starts as zeros and only the bytes under test are set. The size is a little-endian
    // 16-bit value, so writing 32 to its low byte is enough.
    std::string info(14, '\0');
    info[0] = 32; // size
    info[7] = 1;  // padding top, right, bottom, left
    info[8] = 2;
    info[9] = 3;
    info[10] = 4;
    std::string common;
    putU16(common, 36);
    common += std::string(13, '\0');
    const std::string chars = binaryChar(65, 10, 20, 18, 24, 1, 5, 19) + binaryChar(86, 40, 20, 17, 24, -1, 5, 18);
    const std::string kerning = binaryKerning(65, 86, -2) + binaryKerning(86, 65, -1) + binaryKerning(70, 65, -3);
    // The signature is "BMF" and format version 3. Blocks follow in the order info, common, pages,
    // chars, kerning, and the page name is closed by a NUL.
    return std::string("BMF\3") + binaryBlock(1, info) + binaryBlock(2, common) +
           binaryBlock(3, pageName + std::string(1, '\0')) + binaryBlock(4, chars) + binaryBlock(5, kerning);
}

TEST(BMFontConfigurationTest, BinaryFileGivesTheSameAsText)
{
    auto config = parsed(binaryFont("page.png"));
    ASSERT_TRUE(config);
    EXPECT_EQ(config->fontSize(), 32);
    EXPECT_EQ(config->commonHeight(), 36);
    EXPECT_EQ(config->padding().left, 4);
    EXPECT_EQ(config->atlasName(), "fonts/page.png");
    EXPECT_EQ(config->characterSet(), (std::set<uint32_t>{65, 86}));
    EXPECT_EQ(config->glyphs().at(86).offsetX, -1);
    EXPECT_EQ(config->glyphs().at(65).advance, 19);
    // 30 bytes of kerning: three pairs.
    EXPECT_EQ(config->kerning('A', 'V'), -2);
    EXPECT_EQ(config->kerning('V', 'A'), -1);
    EXPECT_EQ(config->kerning('F', 'A'), -3);
}

// Cutting the file at each length from 3 upwards puts its end inside every header, length field
// and record in turn. Even a bare "BMF" without the version byte must still give a configuration,
// holding whatever was read up to there.
TEST(BMFontConfigurationTest, TruncatedBinaryFilesStopWithinTheFile)
{
    const std::string whole = binaryFont("page.png");
    for (size_t length = 3; length < whole.size(); ++length) {
        auto config = parsed(whole.substr(0, length));
        ASSERT_TRUE(config) << length;
    }
    auto headerOnly = parsed("BMF\3");
    ASSERT_TRUE(headerOnly);
    EXPECT_TRUE(headerOnly->characterSet().empty());

    // A chars block that claims more bytes than the file has is not read;
    // the blocks before it are.
    std::string lying = std::string("BMF\3") + binaryBlock(2, std::string("\x24\0", 2));
    // This block header is written by hand, since its length must be false: it claims 1000 bytes,
    // but a single 20-byte character record follows.
    lying += '\4';
    putU32(lying, 1000);
    lying += binaryChar(65, 0, 0, 1, 1, 0, 0, 1);
    auto config = parsed(lying);
    ASSERT_TRUE(config);
    // 0x24 is 36. The common block holds just these two bytes, and the line height is still read
    // from it.
    EXPECT_EQ(config->commonHeight(), 36);
    EXPECT_TRUE(config->glyphs().empty());
}

// Every test gets a new fixture and so its own folder with the page image and three fonts. The
// base SetUp runs first, so the director is ready before a test asks for an atlas.
class FontFNTTest : public GLDirectorTest {
protected:
    void SetUp() override
    {
        GLDirectorTest::SetUp();
        writePageImage(dir / "page.png", 256, 256);
        writeBytes(dir / "text.fnt", std::string(kTextFont));
        writeBytes(dir / "binary.fnt", binaryFont("page.png"));
        writeBytes(dir / "headeronly.fnt", std::string("BMF\3"));
    }
    ScratchDir dir;
};

TEST_F(FontFNTTest, AtlasHoldsEveryCharacterOfTheFileOnOnePage)
{
    // Both formats describe the same A and V, so one set of expectations serves for the two files.
    for (const char* file : {"text.fnt", "binary.fnt"}) {
        SCOPED_TRACE(file);
        FontAtlas* atlas = FontAtlasCache::atlasForFNT(dir / file, Vec2(4, 6));
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->atlasLineHeight(), 36.0f);
        ASSERT_EQ(atlas->pageTextures().size(), 1u);
        EXPECT_EQ(atlas->pageTexture(0)->getPixelsWide(), 256);
        LetterDefinition a;
        ASSERT_TRUE(atlas->findLetter('A', a));
        // The glyph is at (10, 20) in the page and the image offset is (4, 6), which gives (14,
        // 26).
        EXPECT_EQ(a.u, 14.0f) << "x plus the image offset";
        EXPECT_EQ(a.v, 26.0f);
        EXPECT_EQ(a.width, 18.0f);
        EXPECT_EQ(a.height, 24.0f);
        EXPECT_EQ(a.offsetX, 1.0f);
        EXPECT_EQ(a.offsetY, 5.0f);
        EXPECT_EQ(a.advance, 19);
        // 70000 cut to 16 bits is 4464. If the id were narrowed instead of left out, the glyph
        // would turn up under that unrelated character.
        EXPECT_EQ(atlas->letters().count(static_cast<char16_t>(70000 & 0xFFFF)), 0u)
            << "ids past 65535 never reach the atlas";
        // Both letters were already found in the atlas or come from the same file, so there is
        // nothing to add and false is expected.
        EXPECT_FALSE(atlas->prepareLetters(u"AV"));

        int count = 0;
        // One value per character, each for the pair it forms with the character before it: A has
        // none and gets 0, V follows A and gets -2.
        std::unique_ptr<int[]> kerning = atlas->font()->kerningForText(u"AV", count);
        ASSERT_EQ(count, 2);
        EXPECT_EQ(kerning[0], 0);
        EXPECT_EQ(kerning[1], -2);
        EXPECT_TRUE(FontAtlasCache::giveBackAtlas(atlas));
    }
}

TEST_F(FontFNTTest, PointsDivideByTheContentScaleFactor)
{
    director->setContentScaleFactor(2.0f);
    FontAtlas* atlas = FontAtlasCache::atlasForFNT(dir / "text.fnt", Vec2(4, 6));
    // Reset before the first fatal check, so that a failure can't leave the director at a factor
    // of 2. The atlas was built under 2 and keeps its values: (10 + 4) / 2 = 7 for u and 24 / 2 =
    // 12 for the height.
    director->setContentScaleFactor(1.0f);
    ASSERT_NE(atlas, nullptr);
    LetterDefinition a;
    ASSERT_TRUE(atlas->findLetter('A', a));
    EXPECT_EQ(a.u, 7.0f);
    EXPECT_EQ(a.height, 12.0f);
    EXPECT_EQ(a.advance, 19) << "advances stay in pixels";
    FontAtlasCache::giveBackAtlas(atlas);
}

// The image offset is part of what tells atlases apart, so the same file gives two of them. The
// parsed file does not depend on the offset, and both fonts must point to the same configuration
// object.
TEST_F(FontFNTTest, TwoImageOffsetsShareOneConfiguration)
{
    FontAtlas* first = FontAtlasCache::atlasForFNT(dir / "text.fnt", Vec2(0, 0));
    FontAtlas* second = FontAtlasCache::atlasForFNT(dir / "text.fnt", Vec2(0, 100));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(static_cast<FontFNT*>(first->font())->configuration(),
              static_cast<FontFNT*>(second->font())->configuration());
    FontAtlasCache::giveBackAtlas(first);
    FontAtlasCache::giveBackAtlas(second);
}

TEST_F(FontFNTTest, PageNamesThatLeaveTheGameFoldersAreRefused)
{
    // The page exists, so only the refusal keeps it from being loaded.
    const std::string base = std::filesystem::path(dir.path()).filename().string();
    const struct {
        std::string page;
        bool loaded;
    } cases[] = {
        {"../" + base + "/page.png", false},
        {"sub/../../" + base + "/page.png", false},
        {dir / "page.png", false},
        {"..\\page.png", false},
        {"page.png", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string text = "common lineHeight=36 base=29\npage id=0 file=\"" + c.page +
                                 "\"\nchar id=65 x=0 y=0 " + "width=4 height=4 xoffset=0 yoffset=0 xadvance=4 page=0\n";
        // Each case writes files under new names, so an atlas or configuration kept for an earlier
        // path can't answer for a later one. The text and binary readers are both put through
        // every page name.
        const std::string files[] = {"text" + std::to_string(n) + ".fnt", "binary" + std::to_string(n) + ".fnt"};
        ++n;
        writeBytes(dir / files[0], text);
        writeBytes(dir / files[1], binaryFont(c.page));
        for (const std::string& file : files) {
            SCOPED_TRACE(file + " naming " + c.page);
            // A new capture for each file, so the count below covers this load alone: one refusal
            // message for a refused page, none for the good one.
            LogCapture logs;
            FontAtlas* atlas = FontAtlasCache::atlasForFNT(dir / file);
            EXPECT_EQ(atlas != nullptr, c.loaded);
            if (atlas) {
                FontAtlasCache::giveBackAtlas(atlas);
            }
            EXPECT_EQ(logs.countContaining("is refused"), c.loaded ? 0u : 1u);
        }
    }
}

TEST_F(FontFNTTest, FontsWithoutCharactersOrPageGiveNoAtlas)
{
    // Each font lacks one thing: this one has a height and a glyph but no page, the next a page
    // and a glyph but no line height. "headeronly.fnt" has no characters, and "missing.fnt" was
    // never written.
    writeBytes(dir / "nopage.fnt", std::string("common lineHeight=10\nchar id=65 x=0\n"));
    writeBytes(dir / "noheight.fnt", std::string("page id=0 file=\"page.png\"\nchar id=65 x=0\n"));
    for (const char* file : {"headeronly.fnt", "nopage.fnt", "noheight.fnt", "missing.fnt"}) {
        EXPECT_EQ(FontAtlasCache::atlasForFNT(dir / file), nullptr) << file;
    }
    // The intact file still loads, which shows that the nulls above come from what the fonts lack.
    // The 32 is the size in its info line.
    EXPECT_EQ(FontFNT::create(dir / "text.fnt")->fntFontSize(), 32.0f);
}

} // namespace
} // namespace fw::test
