// The nine-patch parser on pictures with a one-pixel border: the insets it
// reads from the border markers, rotated atlas areas and pictures it cannot
// read.
#include <gtest/gtest.h>

#include <string>

#include "NinePatchFixture.h"
#include "ScaleOnlyDirector.h"
#include "platform/Image.h"
#include "renderer/NinePatchImageParser.h"

namespace fw::test {
namespace {

Image* imageOf(const NinePatchPicture& p)
{
    auto* image = new Image();
    image->initWithRawData(p.rgba.data(), static_cast<ssize_t>(p.rgba.size()), p.width, p.height, 8);
    return image;
}

// Insets count from the frame's edge, border pixel included.
TEST(NinePatchParserTest, InsetsAreTheMarkedRunsFromTheFrameEdge)
{
    const NinePatchPicture p = makeNinePatch(10, 6, 3, 5, 1, 4);
    Image* image = imageOf(p);
    NinePatchImageParser parser(image, Rect(0, 0, static_cast<float>(p.width), static_cast<float>(p.height)), false);
    EXPECT_EQ(parser.parseCapInset(), Rect(4, 2, 3, 4));

    Rect insets;
    EXPECT_TRUE(NinePatchImageParser::readCapInsetsForTexture("btn.9.png", image, &insets));
    EXPECT_EQ(insets, Rect(4, 2, 3, 4));
    EXPECT_FALSE(NinePatchImageParser::readCapInsetsForTexture("btn.png", image, &insets));
    image->release();
}

TEST(NinePatchParserTest, InsetsAreInPoints)
{
    ScaleOnlyDirector director(2.0f);
    const NinePatchPicture p = makeNinePatch(10, 6, 2, 5, 0, 3);
    Image* image = imageOf(p);
    NinePatchImageParser parser(image, Rect(0, 0, static_cast<float>(p.width), static_cast<float>(p.height)), false);
    EXPECT_EQ(parser.parseCapInset(), Rect(1.5f, 0.5f, 2, 2));
    image->release();
}

// An atlas area holds the picture turned a quarter clockwise; its side
// markers are read down the area's right column.
TEST(NinePatchParserTest, RotatedAreasReadTheirRightColumn)
{
    const NinePatchPicture upright = makeNinePatch(7, 5, 1, 2, 2, 3);
    const NinePatchPicture stored = rotateClockwise(upright);
    // Placed at (3, 2) of a larger atlas.
    NinePatchPicture atlas;
    atlas.width = stored.width + 5;
    atlas.height = stored.height + 4;
    atlas.rgba.assign(static_cast<size_t>(atlas.width) * atlas.height * 4, 255);
    for (int y = 0; y < stored.height; ++y) {
        for (int x = 0; x < stored.width * 4; ++x) {
            atlas.rgba[(static_cast<size_t>(y + 2) * atlas.width + 3) * 4 + x] =
                stored.rgba[static_cast<size_t>(y) * stored.width * 4 + x];
        }
    }
    Image* image = imageOf(atlas);
    NinePatchImageParser parser(image, Rect(3, 2, static_cast<float>(stored.width), static_cast<float>(stored.height)),
                                true);
    EXPECT_EQ(parser.parseCapInset(), Rect(4, 5, 2, 2));
    image->release();
}

TEST(NinePatchParserTest, UnreadablePicturesGiveNoInsets)
{
    const NinePatchPicture p = makeNinePatch(4, 4, 1, 2, 1, 2);
    Image* image = imageOf(p);
    const Rect whole(0, 0, 6, 6);
    EXPECT_EQ(NinePatchImageParser(nullptr, whole, false).parseCapInset(), Rect::ZERO);
    EXPECT_EQ(NinePatchImageParser().parseCapInset(), Rect::ZERO);
    image->release();

    // No markers on either border.
    NinePatchPicture unmarked = makeNinePatch(4, 4, 1, 2, 1, 2);
    for (int y = 0; y < unmarked.height; ++y) {
        unmarked.rgba[static_cast<size_t>(y) * unmarked.width * 4 + 3] = 0;
    }
    for (int x = 0; x < unmarked.width; ++x) {
        unmarked.rgba[static_cast<size_t>(x) * 4 + 3] = 0;
    }
    image = imageOf(unmarked);
    EXPECT_EQ(NinePatchImageParser(image, whole, false).parseCapInset(), Rect::ZERO);
    image->release();
}

} // namespace
} // namespace fw::test
