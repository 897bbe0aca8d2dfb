/*
 * Covers size arithmetic, rectangle hit tests and 2D affine transforms. Rectangles are closed: a
 * point on an edge is inside, and two rectangles that only touch intersect. The transform tests
 * build on one another, first applying single transforms, then a concatenation, then its inverse,
 * and last the bounding box of a transformed rectangle through both the affine and the Mat4 route.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MathTestUtil.h"
#include "math/AffineTransform.h"
#include "math/Geometry.h"

using fw::AffineTransform;
using fw::Mat4;
using fw::Rect;
using fw::Size;
using fw::Vec2;

TEST(Size, ArithmeticAndFuzzyEquality)
{
    EXPECT_EQ(Size(1, 2) + Size(3, 4), Size(4, 6));
    EXPECT_EQ(Size(1, 2) - Size(3, 4), Size(-2, -2));
    EXPECT_EQ(Size(1, 2) * 3.0f, Size(3, 6));
    EXPECT_EQ(Size(3, 6) / 3.0f, Size(1, 2));
    EXPECT_TRUE(Size(1, 1).equals(Size(1.0f + 1e-8f, 1.0f)));
    EXPECT_FALSE(Size(0, 0).equals(Size(0.001f, 0)));
    EXPECT_EQ(Size::ZERO, Size());
}

TEST(Size, DivisionByZeroGivesInfinities)
{
    // Division has no zero guard and follows IEEE rules, so each infinity takes the sign of its
    // component.
    const Size s = Size(2, -3) / 0.0f;
    EXPECT_TRUE(std::isinf(s.width) && s.width > 0);
    EXPECT_TRUE(std::isinf(s.height) && s.height < 0);
}

TEST(Rect, ContainsPointIncludesEveryEdge)
{
    // The rectangle spans x from 10 to 40 and y from 20 to 60, both ends included.
    const Rect r(10, 20, 30, 40);
    struct Case {
        Vec2 p;
        bool inside;
    } cases[] = {
        {{25, 40}, true},      {{10, 40}, true},      {{40, 40}, true},      {{25, 20}, true},
        {{25, 60}, true},      {{10, 20}, true},      {{40, 60}, true},      {{9.99f, 40}, false},
        {{40.01f, 40}, false}, {{25, 19.99f}, false}, {{25, 60.01f}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
    }
}

TEST(Rect, IntersectsWhenOverlappingOrTouching)
{
    const Rect r(0, 0, 10, 10);
    struct Case {
        Rect other;
        bool hit;
    } cases[] = {
        {{5, 5, 10, 10}, true},    {{2, 2, 2, 2}, true}, // inside
        {{-5, -5, 20, 20}, true},                        // around
        {{10, 0, 5, 5}, true},                           // shares the right edge
        {{0, -5, 5, 5}, true},                           // shares the bottom edge
        {{10, 10, 5, 5}, true},                          // shares a corner
        {{10.5f, 0, 5, 5}, false},                       // right of it
        {{-6, 0, 5, 5}, false},                          // left of it
        {{0, 11, 5, 5}, false},                          // above
        {{0, -6, 5, 5}, false},                          // below
    };
    // Intersection must be symmetric, so each pair is tried both ways round.
    for (const auto& c : cases) {
        EXPECT_EQ(r.intersectsRect(c.other), c.hit);
        EXPECT_EQ(c.other.intersectsRect(r), c.hit);
    }
}

TEST(Rect, AccessorsAndEquality)
{
    Rect r;
    r.setRect(1, 2, 3, 4);
    EXPECT_EQ(r.getMinX(), 1);
    // The maxima are origin plus size: 1 + 3 = 4, and below 2 + 4 = 6.
    EXPECT_EQ(r.getMaxX(), 4);
    EXPECT_EQ(r.getMinY(), 2);
    EXPECT_EQ(r.getMaxY(), 6);
    EXPECT_TRUE(r.equals(Rect(1.0f + 1e-8f, 2, 3, 4)));
    EXPECT_FALSE(r.equals(Rect(1, 2, 3.01f, 4)));
    EXPECT_EQ(Rect::ZERO, Rect(0, 0, 0, 0));
}

TEST(AffineTransform, ApplyConcatAndInvert)
{
    // Scale by 2 and move by (3, 4).
    const AffineTransform scaleMove = fw::AffineTransformMake(2, 0, 0, 2, 3, 4);
    // Quarter turn counter-clockwise.
    const AffineTransform turn = fw::AffineTransformMake(0, 1, -1, 0, 0, 0);

    // x is 2 × 1 + 3 = 5 and y is 2 × 1 + 4 = 6.
    EXPECT_EQ(fw::PointApplyAffineTransform(Vec2(1, 1), scaleMove), Vec2(5, 6));
    EXPECT_EQ(fw::PointApplyAffineTransform(Vec2(1, 0), turn), Vec2(0, 1));

    // t1 followed by t2.
    const AffineTransform both = fw::AffineTransformConcat(scaleMove, turn);
    // The point goes to (5, 6) and then turns to (-6, 5). In the opposite order it would turn to
    // (-1, 1) first and end at (1, 6).
    EXPECT_EQ(fw::PointApplyAffineTransform(Vec2(1, 1), both), Vec2(-6, 5));

    const AffineTransform inv = fw::AffineTransformInvert(both);
    const Vec2 back = fw::PointApplyAffineTransform(Vec2(-6, 5), inv);
    EXPECT_NEAR(back.x, 1.0f, 1e-6f);
    EXPECT_NEAR(back.y, 1.0f, 1e-6f);

    EXPECT_EQ(fw::PointApplyAffineTransform(Vec2(7, 8), AffineTransform::IDENTITY), Vec2(7, 8));
}

TEST(AffineTransform, PointIsEvaluatedInDoublePrecision)
{
    // In float, 1e8 + 1 - 1e8 loses the 1; the double evaluation keeps it.
    const AffineTransform big = fw::AffineTransformMake(1e8f, 0, 1, 1, -1e8f, 0);
    EXPECT_EQ(fw::PointApplyAffineTransform(Vec2(1, 1), big).x, 1.0f);
}

TEST(AffineTransform, RectApplyGivesTheBoundingBox)
{
    const AffineTransform turn = fw::AffineTransformMake(0, 1, -1, 0, 10, 0);
    // Here x' = 10 - y and y' = x, so y from 0 to 2 gives x' from 8 to 10, and x from 0 to 4 gives
    // y' from 0 to 4. Width and height swap.
    const Rect r = fw::RectApplyAffineTransform(Rect(0, 0, 4, 2), turn);
    EXPECT_EQ(r, Rect(8, 0, 2, 4));

    Mat4 m;
    Mat4::createTranslation(10, 0, 0, &m);
    // rotateZ multiplies on the right, so points turn first and then move by 10, as in the affine
    // case above. The float quarter turn is not exact, hence the tolerances.
    m.rotateZ(static_cast<float>(M_PI / 2));
    const Rect rm = fw::RectApplyTransform(Rect(0, 0, 4, 2), m);
    EXPECT_NEAR(rm.origin.x, 8, 1e-5f);
    EXPECT_NEAR(rm.origin.y, 0, 1e-5f);
    EXPECT_NEAR(rm.size.width, 2, 1e-5f);
    EXPECT_NEAR(rm.size.height, 4, 1e-5f);

    const Vec2 p = fw::PointApplyTransform(Vec2(1, 0), m);
    EXPECT_NEAR(p.x, 10, 1e-5f);
    EXPECT_NEAR(p.y, 1, 1e-5f);

    fw::test::expectMatNear(fw::TransformConcat(m, Mat4::IDENTITY), m, 0);
}
