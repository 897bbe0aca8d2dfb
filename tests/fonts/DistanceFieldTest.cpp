// Distance maps of glyph bitmaps: 128 on the edge, rising inside, falling
// outside, with a 3-pixel margin the glyph sits in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "2d/text/GlyphDistanceField.h"

namespace fw::test {
namespace {

using namespace DistanceField;

// A map measures (width + 6) by (height + 6), so 5 by 3 gives 11 by 9, 99 values. A zero width or
// a null bitmap gives an empty map, not one made of margin alone.
TEST(DistanceFieldTest, MapIsSixPixelsLargerEachWay)
{
    const std::vector<unsigned char> bitmap(5 * 3, 0);
    EXPECT_EQ(buildDistanceMap(bitmap.data(), 5, 3).size(), static_cast<size_t>(11 * 9));
    EXPECT_TRUE(buildDistanceMap(bitmap.data(), 0, 3).empty());
    EXPECT_TRUE(buildDistanceMap(nullptr, 5, 3).empty());
}

TEST(DistanceFieldTest, EmptyBitmapIsFarOutsideEverywhere)
{
    const std::vector<unsigned char> bitmap(4 * 4, 0);
    for (unsigned char value : buildDistanceMap(bitmap.data(), 4, 4)) {
        ASSERT_EQ(value, 0);
    }
}

// The columns are padded by three on either side, but the glyph's first row is the map's first
// row, so all six extra rows lie below it. The later tests index accordingly: they add 3 to a
// column and nothing to a row.
TEST(DistanceFieldTest, SinglePixelGlyphSitsThreeColumnsInOnTheTopRow)
{
    const unsigned char dot = 255;
    const std::vector<unsigned char> map = buildDistanceMap(&dot, 1, 1);
    ASSERT_EQ(map.size(), 49u);
    // The map is row-major and 7 wide, so index 3 is column 3 of row 0 and index 6 * 7 + 3 = 45 is
    // the same column in the last row.
    const auto peak = std::max_element(map.begin(), map.end()) - map.begin();
    EXPECT_EQ(peak, 3) << "column 3, row 0";
    EXPECT_GT(map[3], 128);
    EXPECT_LT(map[6 * 7 + 3], map[1 * 7 + 3]) << "values fall with the distance below the glyph";
}

TEST(DistanceFieldTest, FullCoverageSaturatesInsideAndFadesInTheMargin)
{
    const int size = 24;
    const std::vector<unsigned char> bitmap(size * size, 255);
    const std::vector<unsigned char> map = buildDistanceMap(bitmap.data(), size, size);
    const int w = size + 6;
    // With w = 30 this reads row 12, column 3 + 12 = 15, far enough from every edge for the value
    // to clamp at 255.
    EXPECT_EQ(map[12 * w + 3 + 12], 255) << "the glyph's middle is 12 pixels inside";
    // Column 0 is 3 pixels left of the glyph's edge.
    EXPECT_LT(map[12 * w + 0], 128);
    // The lower bound shows that the margin still holds a gradient at its outermost column instead
    // of dropping straight to 0.
    EXPECT_GT(map[12 * w + 0], 50);
    EXPECT_GT(map[12 * w + 2], map[12 * w + 0]);
}

TEST(DistanceFieldTest, HalfCoveredEdgePixelMapsToTheMiddle)
{
    // Left half covered, a half-covered column, right half empty.
    const int w = 17;
    const int h = 9;
    std::vector<unsigned char> bitmap(w * h, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < 8; ++x) {
            bitmap[y * w + x] = 255;
        }
        bitmap[y * w + 8] = 128;
    }
    const std::vector<unsigned char> map = buildDistanceMap(bitmap.data(), w, h);
    // Row 4 is the middle of the nine, away from the top and bottom edges. Column 3 + 8 = 11 is
    // the half-covered one, whose coverage of 128 / 255 is about 0.502, hence the tolerance around
    // 128.
    const int value = map[4 * (w + 6) + 3 + 8];
    EXPECT_NEAR(value, 128, 3);
    // Two pixels to the left is inside the glyph and two to the right is outside, so the values
    // must fall from left to right.
    EXPECT_GT(map[4 * (w + 6) + 3 + 6], value);
    EXPECT_LT(map[4 * (w + 6) + 3 + 10], value);
}

TEST(DistanceFieldTest, GradientPointsAcrossTheEdge)
{
    struct Case {
        const char* name;
        std::vector<double> image; // 3 x 3, the middle pixel half covered
        double gx, gy;
    };
    const Case cases[] = {
        {"vertical edge, covered on the left", {1, 0.5, 0, 1, 0.5, 0, 1, 0.5, 0}, 1.0, 0.0},
        {"horizontal edge, covered above", {1, 1, 1, 0.5, 0.5, 0.5, 0, 0, 0}, 0.0, 1.0},
        {"diagonal edge, covered top left", {1, 1, 0.5, 1, 0.5, 0, 0.5, 0, 0}, std::sqrt(0.5), std::sqrt(0.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> gx;
        std::vector<double> gy;
        // Index 4 is the middle pixel of the 3 by 3 image. The table lists directions from covered
        // to uncovered, while the computed gradient points towards rising coverage, so the checks
        // negate it.
        edgeGradient(c.image, 3, 3, gx, gy);
        // The gradient of coverage points away from the covered side.
        EXPECT_NEAR(-gx[4], c.gx, 1e-6);
        EXPECT_NEAR(-gy[4], c.gy, 1e-6);
        EXPECT_EQ(gx[0], 0.0) << "border pixels keep no gradient";
    }
}

TEST(DistanceFieldTest, EdgeDistanceFollowsCoverage)
{
    struct Case {
        double gx, gy, a, expected;
    };
    // The gradients (1, 1) and (-1, -1) are not of unit length, yet the expected results are in
    // pixels: an empty pixel's centre is half a diagonal, about 0.707, outside the edge and a full
    // one's as far inside. Flipping the gradient's sign does not flip the result; only the
    // coverage decides it.
    const Case cases[] = {
        {1, 0, 0.5, 0.0}, // axis-aligned: 0.5 - a
        {0, 1, 0.25, 0.25},
        {1, 1, 0.5, 0.0},            // diagonal, half covered: on the edge
        {1, 1, 0.0, std::sqrt(0.5)}, // diagonal, uncovered corner
        {-1, -1, 1.0, -std::sqrt(0.5)},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(edgeDistance(c.gx, c.gy, c.a), c.expected, 1e-9) << c.gx << "," << c.gy << " a=" << c.a;
    }
}

} // namespace
} // namespace fw::test
