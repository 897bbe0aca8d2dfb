// Text bitmaps from Device::getTextureDataForText, drawn with DejaVu Sans so
// the pixels are the same on every machine with fonts-dejavu-core.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "DeviceTestSupport.h"
#include "base/fwUTF8.h"
#include "platform/Device.h"
#include "platform/FileUtils.h"
#include "platform/ios/TextRasterizer.h"

using namespace fw;
using namespace fw::test;

namespace {

// The laid-out size of a one-paragraph text, as the rasteriser measures it.
Size measured(const std::string& text, int size, float maxWidth = 0.0f)
{
    TextRasterizer* r = TextRasterizer::getInstance();
    std::u32string chars;
    StringUtils::UTF8ToUTF32(text, chars);
    TextRasterizer::Layout layout = r->layout(r->findFont("DejaVu Sans"), chars, size, maxWidth, 0.0f);
    return Size(layout.width, layout.height);
}

TEST(DeviceText, UnboxedTextGetsABitmapOfExactlyItsMeasuredSize)
{
    const TextBitmap one = render("Hello", dejaVu(24), 0x11);
    ASSERT_FALSE(one.empty());
    const Size size = measured("Hello", 24);
    EXPECT_EQ(one.width, static_cast<int>(std::ceil(size.width)));
    EXPECT_EQ(one.height, static_cast<int>(std::ceil(size.height)));
    EXPECT_EQ(one.data.getSize(), one.width * one.height * 4);
    // The glyphs fill the box from edge to edge (up to the side bearings).
    const InkBox ink = inkOf(one);
    ASSERT_TRUE(ink.any);
    EXPECT_LE(ink.minX, 3);
    EXPECT_GE(ink.maxX, one.width - 4);

    const TextBitmap two = render("Hello\nHello", dejaVu(24), 0x11);
    EXPECT_EQ(two.width, one.width);
    EXPECT_NEAR(two.height, 2 * size.height, 1.0);
}

TEST(DeviceText, EachAlignmentPlacesTheTextInTheBox)
{
    const TextBitmap alone = render("Align", dejaVu(20), 0x11);
    const InkBox ink = inkOf(alone);
    ASSERT_TRUE(ink.any);
    const float freeX = 200.0f - alone.width;
    const float freeY = 100.0f - alone.height;
    struct Case {
        unsigned align;
        float dx;
        float dy;
    } cases[] = {
        {0x11, 0, 0},
        {0x12, freeX, 0},
        {0x13, freeX / 2, 0},
        {0x21, 0, freeY},
        {0x22, freeX, freeY},
        {0x23, freeX / 2, freeY},
        {0x31, 0, freeY / 2},
        {0x32, freeX, freeY / 2},
        {0x33, freeX / 2, freeY / 2},
        // Codes outside 1..3 mean left and top.
        {0x00, 0, 0},
        {0x44, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "align 0x" << std::hex << c.align);
        const TextBitmap boxed = render("Align", dejaVu(20, 200, 100), c.align);
        ASSERT_EQ(boxed.width, 200);
        ASSERT_EQ(boxed.height, 100);
        const InkBox placed = inkOf(boxed);
        EXPECT_NEAR(placed.centerX(), ink.centerX() + c.dx, 1.0);
        EXPECT_NEAR(placed.centerY(), ink.centerY() + c.dy, 1.0);
    }
}

TEST(DeviceText, PixelsArePremultipliedRgbaTopRowFirst)
{
    for (uint8_t alpha : {uint8_t(255), uint8_t(128)}) {
        SCOPED_TRACE(int(alpha));
        FontDefinition def = dejaVu(48, 60, 120);
        def._fontFillColor = Color3B(200, 100, 50);
        def._fontAlpha = alpha;
        // "T" at the top of a tall box: its bar is above its stem.
        const TextBitmap t = render("T", def, 0x13);
        ASSERT_FALSE(t.empty());
        EXPECT_TRUE(t.premultiplied);
        int solid = 0;
        for (int y = 0; y < t.height; ++y) {
            for (int x = 0; x < t.width; ++x) {
                const unsigned char* p = t.pixel(x, y);
                ASSERT_LE(p[0], p[3]);
                ASSERT_LE(p[1], p[3]);
                ASSERT_LE(p[2], p[3]);
                if (p[3] == alpha) {
                    ++solid;
                    EXPECT_NEAR(p[0], 200 * alpha / 255.0, 1.0);
                    EXPECT_NEAR(p[1], 100 * alpha / 255.0, 1.0);
                    EXPECT_NEAR(p[2], 50 * alpha / 255.0, 1.0);
                }
            }
        }
        EXPECT_GT(solid, 50);
        const InkBox ink = inkOf(t);
        EXPECT_LT(ink.maxY, 60);
        auto rowInk = [&t](int y) {
            int n = 0;
            for (int x = 0; x < t.width; ++x) {
                n += t.pixel(x, y)[3] > 0;
            }
            return n;
        };
        EXPECT_GT(rowInk(ink.minY + 1), 2 * rowInk(ink.maxY - 1));
    }
}

TEST(DeviceText, ShrinkToFitPicksASmallerSizeAndTheStrokeFollowsIt)
{
    FontDefinition def = dejaVu(40, 90, 40);
    def._overflow = 2;
    def._stroke._strokeEnabled = true;
    def._stroke._strokeSize = 3.0f;
    def._stroke._strokeColor = Color3B(255, 0, 0);
    def._fontFillColor = Color3B(0, 0, 255);
    const char* text = "Hello world again";
    const TextBitmap shrunk = render(text, def, 0x11);
    ASSERT_FALSE(shrunk.empty());
    EXPECT_EQ(shrunk.width, 90);
    EXPECT_EQ(shrunk.height, 40);

    // The same text drawn directly at the size shrinking reached, with the
    // same stroke size, gives the same pixels: the stroke width was worked
    // out from the smaller size, not the requested one.
    int reached = 0;
    for (int size = 39; size >= 1 && reached == 0; --size) {
        FontDefinition direct = def;
        direct._overflow = 0;
        direct._fontSize = size;
        if (render(text, direct, 0x11).sameImage(shrunk)) {
            reached = size;
        }
    }
    EXPECT_GT(reached, 0);
    // It is the largest size at which the wrapped text fits the box.
    EXPECT_LE(measured(text, reached, 90).height, 40.0f);
    EXPECT_GT(measured(text, reached + 1, 90).height, 40.0f);

    // With room to spare the requested size stays.
    FontDefinition roomy = def;
    roomy._dimensions = Size(400, 100);
    FontDefinition plain = roomy;
    plain._overflow = 0;
    EXPECT_TRUE(render(text, roomy, 0x11).sameImage(render(text, plain, 0x11)));
}

TEST(DeviceText, StrokeIsDrawnUnderTheFillOnlyWhenEnabled)
{
    FontDefinition def = dejaVu(40);
    def._fontFillColor = Color3B(0, 255, 0);
    def._stroke._strokeColor = Color3B(255, 0, 0);
    def._stroke._strokeSize = 4.0f;
    auto redPixels = [](const TextBitmap& b) {
        int n = 0;
        for (int y = 0; y < b.height; ++y) {
            for (int x = 0; x < b.width; ++x) {
                n += b.pixel(x, y)[0] > 128;
            }
        }
        return n;
    };
    EXPECT_EQ(redPixels(render("O", def, 0x11)), 0);
    def._stroke._strokeEnabled = true;
    const TextBitmap stroked = render("O", def, 0x11);
    EXPECT_GT(redPixels(stroked), 20);
    def._stroke._strokeAlpha = 0;
    EXPECT_EQ(redPixels(render("O", def, 0x11)), 0);
}

TEST(DeviceText, WrappingAndOverflowDecideTheLines)
{
    const char* text = "one two three four five six";
    const float line = measured("one", 16).height;
    struct Case {
        bool wrap;
        int overflow;
        int lines;
    } cases[] = {
        // The layout always wraps at the box width, except when the text may
        // overflow it with wrapping off.
        {true, 0, 0},
        {false, 0, 0},
        {true, 1, 0},
        {false, 1, 1},
    };
    const int wrappedLines = static_cast<int>(std::lround(measured(text, 16, 80).height / line));
    ASSERT_GT(wrappedLines, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "wrap " << c.wrap << " overflow " << c.overflow);
        FontDefinition def = dejaVu(16, 80, 0);
        def._enableWrap = c.wrap;
        def._overflow = c.overflow;
        const TextBitmap b = render(text, def, 0x11);
        ASSERT_EQ(b.width, 80);
        EXPECT_EQ(std::lround(b.height / line), c.lines ? c.lines : wrappedLines);
    }
    // A word wider than the box is broken inside.
    const TextBitmap narrow = render("Wonderful", dejaVu(16, 30, 0), 0x11);
    ASSERT_EQ(narrow.width, 30);
    EXPECT_GT(narrow.height, 2 * line);
    // A box too short for all lines keeps the lines that fit.
    FontDefinition shortBox = dejaVu(16, 80, 2.5f * line);
    EXPECT_LT(inkOf(render(text, shortBox, 0x11)).maxY, 2 * line + 1);
}

TEST(DeviceText, FontFilesAreFoundByTheirBaseNameAndUnknownNamesUseTheSystemFont)
{
    const std::string fonts = scratchDir() + "/res/fonts";
    std::filesystem::create_directories(fonts);
    std::filesystem::copy_file(std::string(kDejaVuDir) + "DejaVuSerif.ttf", fonts + "/Title.ttf",
                               std::filesystem::copy_options::overwrite_existing);
    FileUtils::getInstance()->addSearchPath(scratchDir() + "/res/");

    auto named = [](const char* name) {
        FontDefinition def = dejaVu(30);
        def._fontName = name;
        return render("Regal", def, 0x11);
    };
    const TextBitmap serif = named("DejaVu Serif");
    const TextBitmap sans = named("DejaVu Sans");
    ASSERT_FALSE(serif.sameImage(sans));
    EXPECT_TRUE(named("fonts/Title.ttf").sameImage(serif));
    // Once read, the file's font is known by its base name too.
    EXPECT_TRUE(named("Title").sameImage(serif));

    const TextBitmap system = named("");
    ASSERT_FALSE(system.empty());
    EXPECT_TRUE(named("No Such Font").sameImage(system));
    EXPECT_TRUE(named("fonts/Missing.ttf").sameImage(system));
    // PostScript names name faces too.
    EXPECT_TRUE(named("DejaVuSerif").sameImage(serif));
}

TEST(DeviceText, FailuresGiveEmptyDataAndLeaveTheOutputsAlone)
{
    struct Case {
        const char* what;
        const char* text;
        FontDefinition def;
    } cases[] = {
        {"null text", nullptr, dejaVu(20)},
        {"lone continuation byte", "ab\x80", dejaVu(20)},
        {"truncated sequence", "ab\xC3", dejaVu(20)},
        {"overlong slash", "\xC0\xAF", dejaVu(20)},
        {"UTF-16 surrogate", "\xED\xA0\x80", dejaVu(20)},
        {"past U+10FFFF", "\xF4\x90\x80\x80", dejaVu(20)},
        {"0xFF byte", "\xFF", dejaVu(20)},
        {"empty text", "", dejaVu(20)},
        {"only a line break", "\n", dejaVu(20)},
        {"font size 0", "x", dejaVu(0)},
        {"negative font size", "x", dejaVu(-5)},
        {"box larger than any texture", "x", dejaVu(20, 1e7f, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int width = -7;
        int height = -9;
        bool premultiplied = false;
        Data data = Device::getTextureDataForText(c.text, c.def, 0x33, width, height, premultiplied);
        EXPECT_TRUE(data.isNull());
        EXPECT_EQ(width, -7);
        EXPECT_EQ(height, -9);
        EXPECT_FALSE(premultiplied);
    }
}

TEST(DeviceText, BoxSidesThatAreNotPositiveNumbersAreUnconstrained)
{
    const TextBitmap free = render("Box", dejaVu(20), 0x11);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (Size box : {Size(-40, -3), Size(nan, nan), Size(0.5f, 0.25f)}) {
        FontDefinition def = dejaVu(20);
        def._dimensions = box;
        EXPECT_TRUE(render("Box", def, 0x11).sameImage(free));
    }
}

TEST(DeviceText, CharactersMissingFromTheFontComeFromAnotherInstalledFont)
{
    // U+2603 is in DejaVu Sans; a CJK ideograph is not, and whatever font
    // covers it draws it, or the missing-glyph box when none does.
    const TextBitmap snow = render("\xE2\x98\x83", dejaVu(24), 0x11);
    ASSERT_FALSE(snow.empty());
    EXPECT_TRUE(inkOf(snow).any);
    const TextBitmap cjk = render("\xE4\xB8\xAD", dejaVu(24), 0x11);
    ASSERT_FALSE(cjk.empty());
    EXPECT_TRUE(inkOf(cjk).any);
}

} // namespace
