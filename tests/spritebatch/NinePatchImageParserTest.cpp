// The nine-patch parser: which names it takes, the insets it reads from the
// marker runs of a whole image or a sheet frame, and frames on the image's
// edges, whose one-past-the-end pixel lies outside the image.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "NinePatchPicture.h"
#include "ScaleOnlyDirector.h"
#include "renderer/NinePatchImageParser.h"

namespace fw::test {
namespace {

struct NameCase {
    const char* path;
    bool ninePatch;
};

class NinePatchNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(NinePatchNameTest, OnlyNamesEndingInTheExactSuffix)
{
    EXPECT_EQ(NinePatchImageParser::isNinePatchImage(GetParam().path), GetParam().ninePatch) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(Names, NinePatchNameTest,
                         ::testing::Values(NameCase{"a.9.png", true}, NameCase{"ui/button.9.png", true},
                                           NameCase{"ui/btn.9.png", true}, NameCase{".9.png", false},
                                           NameCase{"A.9.PNG", false}, NameCase{"a.9.PNG", false},
                                           NameCase{"a.png", false}, NameCase{"a.9.png.bak", false},
                                           NameCase{"", false}));

struct InsetCase {
    const char* name;
    int imageWidth, imageHeight;
    Rect frame;
    bool rotated;
    // Opaque runs [from, to) along the frame's top row and down its marker
    // column (left, or right for rotated frames), counted from the frame.
    int topFrom, topTo, sideFrom, sideTo;
    Rect expected; // pixels
};

const InsetCase kInsetCases[] = {
    {"wholeImage", 10, 10, Rect(0, 0, 10, 10), false, 3, 7, 2, 9, Rect(3, 2, 4, 7)},
    {"sheetFrame", 24, 20, Rect(6, 5, 10, 10), false, 3, 7, 2, 9, Rect(3, 2, 4, 7)},
    {"noMarkers", 10, 10, Rect(0, 0, 10, 10), false, 0, 0, 0, 0, Rect::ZERO},
    // Opaque up to the frame's last pixel, transparent just past it (inside
    // the sheet): the run ends at the frame width.
    {"runToFrameEdge", 16, 12, Rect(0, 0, 10, 10), false, 4, 10, 1, 3, Rect(4, 1, 6, 2)},
    // The same where the frame is the image's right column: the pixel past
    // it lies outside the image and reads as transparent.
    {"runToImageEdge", 10, 10, Rect(0, 0, 10, 10), false, 4, 10, 1, 3, Rect(4, 1, 6, 2)},
    // A side run down to the image's last row: the scan's extra pixel lies
    // past the end of the pixel data.
    {"runToImageBottom", 10, 10, Rect(0, 0, 10, 10), false, 1, 2, 3, 10, Rect(1, 3, 1, 7)},
    // Rotated: insets = (side end, frame height - top end, side length, top length).
    {"rotatedFrame", 20, 20, Rect(2, 3, 8, 12), true, 2, 5, 1, 6, Rect(6, 7, 5, 3)},
    // A frame reaching outside the image reads transparent there.
    {"frameBeyondImage", 8, 8, Rect(6, 6, 10, 10), false, 0, 0, 0, 0, Rect::ZERO},
};

class NinePatchInsetTest : public ::testing::TestWithParam<InsetCase> {};

TEST_P(NinePatchInsetTest, MarkerRunsGiveTheInsets)
{
    const InsetCase& c = GetParam();
    NinePatchPicture p(c.imageWidth, c.imageHeight);
    const int fx = static_cast<int>(c.frame.origin.x);
    const int fy = static_cast<int>(c.frame.origin.y);
    const int sideColumn = c.rotated ? fx + static_cast<int>(c.frame.size.width) - 1 : fx;
    for (int k = c.topFrom; k < c.topTo; ++k) {
        p.setAlpha(fx + k, fy, 255);
    }
    for (int k = c.sideFrom; k < c.sideTo; ++k) {
        p.setAlpha(sideColumn, fy + k, 255);
    }
    // Opaque picture pixels away from the marker row and column must not
    // count as markers.
    p.setAlpha(fx + 1, fy + 1, 255);

    Image* image = p.image();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(NinePatchImageParser(image, c.frame, c.rotated).parseCapInset(), c.expected);
    image->release();
}

INSTANTIATE_TEST_SUITE_P(Frames, NinePatchInsetTest, ::testing::ValuesIn(kInsetCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NinePatchParserTest, InsetsAreDividedByTheContentScaleFactor)
{
    ScaleOnlyDirector director(2.0f);
    NinePatchPicture p(10, 10);
    p.markTop(3, 7);
    p.markLeft(2, 9);
    Image* image = p.image();
    EXPECT_EQ(NinePatchImageParser(image, Rect(0, 0, 10, 10), false).parseCapInset(), Rect(1.5f, 1.0f, 2.0f, 3.5f));
    image->release();
}

TEST(NinePatchParserTest, OneParserReadsSeveralFramesOfASheet)
{
    NinePatchPicture p(20, 10);
    p.markTop(3, 7);
    p.markLeft(2, 9);
    // A second frame at x = 10 with other runs.
    for (int k = 1; k < 4; ++k) {
        p.setAlpha(10 + k, 0, 255);
        p.setAlpha(10, k + 4, 255);
    }
    Image* image = p.image();
    NinePatchImageParser parser;
    EXPECT_EQ(parser.parseCapInset(), Rect::ZERO);
    parser.setFrameInfo(image, Rect(0, 0, 10, 10), false);
    EXPECT_EQ(parser.parseCapInset(), Rect(3, 2, 4, 7));
    parser.setFrameInfo(image, Rect(10, 0, 10, 10), false);
    EXPECT_EQ(parser.parseCapInset(), Rect(1, 5, 3, 3));
    image->release();
}

TEST(NinePatchParserTest, TextureCacheReaderTakesOnlyNinePatchFiles)
{
    NinePatchPicture p(10, 10);
    p.markTop(3, 7);
    p.markLeft(2, 9);
    Image* image = p.image();
    Rect insets(9, 9, 9, 9);
    EXPECT_FALSE(NinePatchImageParser::readCapInsetsForTexture("button.png", image, &insets));
    EXPECT_EQ(insets, Rect(9, 9, 9, 9));
    EXPECT_FALSE(NinePatchImageParser::readCapInsetsForTexture("button.9.png", nullptr, &insets));
    EXPECT_TRUE(NinePatchImageParser::readCapInsetsForTexture("button.9.png", image, &insets));
    EXPECT_EQ(insets, Rect(3, 2, 4, 7));
    image->release();
}

} // namespace
} // namespace fw::test
