/*
 * Checks how a line of points is widened into a band of vertices, two per point, and how two lines
 * are intersected. The band tests run the builder over a buffer filled with a marker and compare
 * the whole buffer, so both wrong and unwanted writes show. Within a pair the order of the two
 * vertices matters as much as their place, because the pairs follow one another as a strip. The
 * intersection test is a table of its own and uses none of the band helpers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "math/VertexLine.h"

using fw::Vec2;

namespace {

// Every vertex slot starts as a marker so that untouched slots show.
const Vec2 kUnwritten(-777, -777);

// The buffer is sized for all the points, not for count, so slots outside the requested range keep
// the marker and can be checked too.
std::vector<Vec2> buildBand(const std::vector<Vec2>& points, float stroke, uint32_t offset, uint32_t count)
{
    std::vector<Vec2> vertices(points.size() * 2, kUnwritten);
    fw::fwVertexLineToPolygon(points.data(), stroke, vertices.data(), offset, count);
    return vertices;
}

void expectVertices(const std::vector<Vec2>& got, const std::vector<Vec2>& want)
{
    // Stops the loop from reading past the end of got. A failure here leaves only this helper; the
    // calling test goes on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-5f) << "vertex " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-5f) << "vertex " << i;
    }
}

} // namespace

TEST(VertexLineToPolygon, SinglePointWritesNothing)
{
    expectVertices(buildBand({{0, 0}}, 2, 0, 1), {kUnwritten, kUnwritten});
    // A count of zero writes nothing either, even though two points are available.
    expectVertices(buildBand({{0, 0}, {1, 0}}, 2, 0, 0), {kUnwritten, kUnwritten, kUnwritten, kUnwritten});
}

TEST(VertexLineToPolygon, TwoPointsGiveAnUntwistedQuad)
{
    // Half the stroke of 2 lies on each side, so y is -1 and 1. Both pairs begin on the same side;
    // reversing one would cross the band's edges.
    expectVertices(buildBand({{0, 0}, {10, 0}}, 2, 0, 2), {{0, -1}, {0, 1}, {10, -1}, {10, 1}});
}

TEST(VertexLineToPolygon, StraightRunMiddlePairIsSwappedBack)
{
    // The middle point has a neighbour on each side and no bend, yet its pair must still start at
    // y = -1 like the end pairs.
    expectVertices(buildBand({{0, 0}, {10, 0}, {20, 0}}, 2, 0, 3),
                   {{0, -1}, {0, 1}, {10, -1}, {10, 1}, {20, -1}, {20, 1}});
}

TEST(VertexLineToPolygon, CornersUseTheBisector)
{
    // A right angle (90 degrees, between 70 and 170): the middle pair lies on
    // the bisector itself, half a stroke either side.
    const float h = 1.0f / std::sqrt(2.0f);
    const std::vector<Vec2> corner = buildBand({{0, 0}, {10, 0}, {10, 10}}, 2, 0, 3);
    // Absolute values are compared because either vertex of the pair may come first; the sums
    // below then tie the two together.
    EXPECT_NEAR(std::fabs(corner[2].x - 10), h, 1e-5f);
    EXPECT_NEAR(std::fabs(corner[2].y), h, 1e-5f);
    // The two vertices of the pair mirror each other about the point, along (-1, 1).
    EXPECT_NEAR(corner[2].x + corner[3].x, 20, 1e-5f);
    EXPECT_NEAR(corner[2].y + corner[3].y, 0, 1e-5f);
    EXPECT_NEAR(corner[2].x - 10, -(corner[2].y), 1e-5f);

    // A sharp turn (below 70 degrees) offsets across the bisector.
    const std::vector<Vec2> sharp = buildBand({{0, 0}, {10, 0}, {0, 1}}, 2, 0, 3);
    // At (10, 0) the line turns back with about 5.7 degrees between n, towards the next point, and
    // q, towards the previous one. Their mean gives the bisector, and its perpendicular d has
    // length 1, half the stroke.
    const Vec2 n = (Vec2(0, 1) - Vec2(10, 0)).getNormalized();
    const Vec2 q = Vec2(-1, 0);
    const Vec2 d = ((n + q) * 0.5f).getNormalized().getPerp();
    const Vec2 a = Vec2(10, 0) + d;
    const Vec2 b = Vec2(10, 0) - d;
    // Both orders of the pair are accepted, so vertex 2 may lie on either side of the point.
    const bool asWritten = std::fabs(sharp[2].x - a.x) < 1e-4f && std::fabs(sharp[2].y - a.y) < 1e-4f;
    const bool swapped = std::fabs(sharp[2].x - b.x) < 1e-4f && std::fabs(sharp[2].y - b.y) < 1e-4f;
    EXPECT_TRUE(asWritten || swapped);
}

TEST(VertexLineToPolygon, RepeatedPointCollapsesItsPair)
{
    // Two equal points give no direction to offset along. The pair must fall onto the point
    // itself; a division by the zero length would give NaN, which equals nothing.
    const std::vector<Vec2> v = buildBand({{5, 5}, {5, 5}}, 4, 0, 2);
    for (const Vec2& p : v) {
        EXPECT_EQ(p, Vec2(5, 5));
    }
}

TEST(VertexLineToPolygon, AppendingRebuildsOnlyTheNewPair)
{
    std::vector<Vec2> points = {{0, 0}, {10, 0}, {20, 0}, {30, 0}};
    std::vector<Vec2> vertices(points.size() * 2, kUnwritten);
    fw::fwVertexLineToPolygon(points.data(), 2, vertices.data(), 0, 3);
    const std::vector<Vec2> before(vertices.begin(), vertices.begin() + 6);
    // The offset counts points from the start of both arrays, so point 3 lands in slots 6 and 7.
    // Unlike a lone first point, it has earlier points to take its direction from.
    fw::fwVertexLineToPolygon(points.data(), 2, vertices.data(), 3, 1);
    // The earlier pairs stay; the new pair follows the strip's orientation.
    expectVertices(std::vector<Vec2>(vertices.begin(), vertices.begin() + 6), before);
    EXPECT_EQ(vertices[6], Vec2(30, -1));
    EXPECT_EQ(vertices[7], Vec2(30, 1));
}

TEST(VertexLineIntersect, Cases)
{
    struct Case {
        // t is measured along A to B only. In the third row CD stops at y = 1 and never reaches
        // AB, but its extension meets y = 0 at x = -2, which gives t = -2 / 2 = -1.
        float ax, ay, bx, by, cx, cy, dx, dy;
        bool hit;
        float t;
    } cases[] = {
        {0, 0, 2, 0, 1, -1, 1, 1, true, 0.5f},   {0, 0, 2, 0, 6, -1, 6, 1, true, 3.0f}, // beyond B: unbounded
        {0, 0, 2, 0, -2, 5, -2, 1, true, -1.0f},                                        // before A
        {1, 1, 3, 3, 1, 3, 3, 1, true, 0.5f},                                           // a turned line
        {0, 0, 0, 0, 1, -1, 1, 1, false, 0},                                            // A equals B
        {0, 0, 2, 0, 1, 1, 1, 1, false, 0},                                             // C equals D
        {0, 0, 2, 0, 0, 1, 5, 1, false, 0},                                             // parallel
    };
    for (const auto& c : cases) {
        float t = 42.0f;
        EXPECT_EQ(fw::fwVertexLineIntersect(c.ax, c.ay, c.bx, c.by, c.cx, c.cy, c.dx, c.dy, &t), c.hit);
        // On a miss t must still hold the 42 it was given.
        EXPECT_NEAR(t, c.hit ? c.t : 42.0f, 1e-5f);
    }
}
