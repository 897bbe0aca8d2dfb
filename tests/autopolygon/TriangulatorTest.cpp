// Ear clipping of outlines: the triangles cover exactly the polygon, whatever
// its winding, repeated or collinear points; degenerate input ends quietly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "2d/PolygonTriangulator.h"

namespace fw::test {
namespace {

// Shoelace sum over the edges, with the modulo closing the last point back to the first. The
// result is positive for a counter-clockwise outline and negative for a clockwise one: the unit
// square gives 1, reversed -1. Repeated points add nothing, and an empty list gives 0 because the
// loop never reaches the modulo.
double signedArea(const std::vector<Vec2>& poly)
{
    double a = 0.0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vec2& p = poly[i];
        const Vec2& q = poly[(i + 1) % poly.size()];
        a += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    return a / 2.0;
}

// Half the cross product of the sides from a, so it is positive when a, b, c turn
// counter-clockwise and 0 when they are collinear.
double triangleArea(const Vec2& a, const Vec2& b, const Vec2& c)
{
    return ((static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
            (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - a.x)) /
           2.0;
}

// Even-odd test; points on the boundary may go either way.
bool inside(const std::vector<Vec2>& poly, double x, double y)
{
    bool in = false;
    // j trails i by one and starts at the last point, so the closing edge is tested too.
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const double xi = poly[i].x, yi = poly[i].y, xj = poly[j].x, yj = poly[j].y;
        // An edge counts only if its ends lie on different sides of y. That skips horizontal edges
        // and repeated points, so yj - yi is never 0 here, and a corner shared by two edges is not
        // counted twice.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) {
            in = !in;
        }
    }
    return in;
}

std::vector<Vec2> reversed(std::vector<Vec2> v)
{
    std::reverse(v.begin(), v.end());
    return v;
}

// An annular sector (a concave arc of a ring) with `steps` points per arc.
std::vector<Vec2> ringSegment(int steps)
{
    std::vector<Vec2> poly;
    const double pi = std::acos(-1.0);
    for (int i = 0; i <= steps; ++i) {
        // The product is already a double when divided by steps, so no fraction is lost. The outer
        // arc runs from (90, 50) through 270 degrees to (50, 10); the inner one returns from (50,
        // 30) to (70, 50), which keeps the outline counter-clockwise.
        const double t = pi * 1.5 * i / steps;
        poly.emplace_back(static_cast<float>(50 + 40 * std::cos(t)), static_cast<float>(50 + 40 * std::sin(t)));
    }
    for (int i = steps; i >= 0; --i) {
        const double t = pi * 1.5 * i / steps;
        poly.emplace_back(static_cast<float>(50 + 20 * std::cos(t)), static_cast<float>(50 + 20 * std::sin(t)));
    }
    return poly;
}

// A comb: teeth of width 1 pointing up, separated by notches down to y = 2.
std::vector<Vec2> comb(int teeth)
{
    std::vector<Vec2> poly{{0, 0}, {static_cast<float>(teeth * 2), 0}};
    // Teeth go from right to left to continue counter-clockwise from the base. For 12 teeth the
    // first pass has x = 22 and adds (24, 10), (23, 10), (23, 2), (22, 2); the last ends at (0,
    // 2), above the starting point.
    for (int t = teeth - 1; t >= 0; --t) {
        const float x = static_cast<float>(t * 2);
        poly.emplace_back(x + 2, 10.0f);
        poly.emplace_back(x + 1, 10.0f);
        poly.emplace_back(x + 1, 2.0f);
        poly.emplace_back(x, 2.0f);
    }
    return poly;
}

struct CoverCase {
    const char* name;
    std::vector<Vec2> polygon;
};

TEST(TriangulatorTest, TrianglesCoverTheOutlineExactly)
{
    const std::vector<Vec2> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const std::vector<Vec2> lShape{{0, 0}, {30, 0}, {30, 10}, {10, 10}, {10, 40}, {0, 40}};
    const CoverCase cases[] = {
        {"squareCounterClockwise", square},
        {"squareClockwise", reversed(square)},
        {"collinearAndRepeatedPoints",
         {{0, 0}, {0, 0}, {0.5f, 0}, {1, 0}, {1, 0.25f}, {1, 0.5f}, {1, 1}, {1, 1}, {0, 1}, {0, 0}}},
        {"lShape", lShape},
        {"lShapeClockwise", reversed(lShape)},
        {"comb", comb(12)},
        {"ringSegment", ringSegment(24)},
        {"ringSegmentClockwise", reversed(ringSegment(24))},
        // A notch whose inner corner lies exactly on the diagonal of an ear.
        {"cornerOnDiagonal", {{0, 0}, {4, 0}, {4, 4}, {2, 2}, {0, 4}}},
    };
    for (const CoverCase& c : cases) {
        const std::vector<unsigned int> tri = PolygonTriangulator::triangulate(c.polygon);
        // These checks abort the test because the loop below reads indices in threes.
        ASSERT_EQ(tri.size() % 3, 0u) << c.name;
        ASSERT_FALSE(tri.empty()) << c.name;
        double sum = 0.0;
        for (size_t i = 0; i < tri.size(); i += 3) {
            ASSERT_LT(tri[i], c.polygon.size());
            ASSERT_LT(tri[i + 1], c.polygon.size());
            ASSERT_LT(tri[i + 2], c.polygon.size());
            const Vec2& a = c.polygon[tri[i]];
            const Vec2& b = c.polygon[tri[i + 1]];
            const Vec2& d = c.polygon[tri[i + 2]];
            const double area = triangleArea(a, b, d);
            // Required for clockwise outlines as well, so the output winding must not follow the
            // input.
            EXPECT_GT(area, 0.0) << c.name << " triangle " << i / 3 << " is not counter-clockwise";
            sum += area;
            // The centroid lies strictly within its triangle, away from the boundary points where
            // inside() may answer either way.
            const double cx = (static_cast<double>(a.x) + b.x + d.x) / 3.0;
            const double cy = (static_cast<double>(a.y) + b.y + d.y) / 3.0;
            EXPECT_TRUE(inside(c.polygon, cx, cy)) << c.name << " triangle " << i / 3 << " lies outside";
        }
        // Overlaps would raise the sum and gaps would lower it. The tolerance scales with the
        // outline: the L shape has area 600, so 0.006 is allowed.
        const double expected = std::fabs(signedArea(c.polygon));
        EXPECT_NEAR(sum, expected, expected * 1e-5) << c.name;
    }
}

TEST(TriangulatorTest, DegenerateOutlinesEndWithoutTriangles)
{
    const float nan = std::nanf("");
    const CoverCase cases[] = {
        {"empty", {}},
        {"twoPoints", {{0, 0}, {1, 1}}},
        {"allCollinear", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {1, 1}}},
        {"allTheSamePoint", {{5, 5}, {5, 5}, {5, 5}, {5, 5}}},
        {"notANumber", {{0, 0}, {1, 0}, {nan, 1}}},
    };
    for (const CoverCase& c : cases) {
        EXPECT_TRUE(PolygonTriangulator::triangulate(c.polygon).empty()) << c.name;
    }
}

TEST(TriangulatorTest, SelfIntersectingOutlinesTerminateWithValidIndices)
{
    // Only termination and index range are checked, since crossing outlines have no single area to
    // compare with: the two halves of the bowtie cancel to a signed area of 0.
    const CoverCase cases[] = {
        {"bowtie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}},
        {"star", {{0, 0}, {4, 6}, {8, 0}, {-1, 4}, {9, 4}}},
        {"spike", {{0, 0}, {4, 0}, {4, 4}, {8, 8}, {4, 4}, {0, 4}}},
    };
    for (const CoverCase& c : cases) {
        const std::vector<unsigned int> tri = PolygonTriangulator::triangulate(c.polygon);
        EXPECT_EQ(tri.size() % 3, 0u) << c.name;
        for (unsigned int i : tri) {
            EXPECT_LT(i, c.polygon.size()) << c.name;
        }
    }
}

} // namespace
} // namespace fw::test
