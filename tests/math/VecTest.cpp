/*
 * Checks the arithmetic of the fw vector types against values worked out by hand, with emphasis on
 * the edges: zero and tiny lengths, parallel lines and outputs that alias inputs. Cases that
 * differ only in numbers sit in tables walked by one loop, the rest are written out call by call.
 * The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "math/MathBase.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

using fw::Vec2;
using fw::Vec3;
using fw::Vec4;

TEST(Vec2, NormalizeCases)
{
    struct Case {
        Vec2 in;
        Vec2 out;
    } cases[] = {
        {{3.0f, 4.0f}, {0.6f, 0.8f}},
        {{0.0f, -5.0f}, {0.0f, -1.0f}},
        {{0.0f, 0.0f}, {0.0f, 0.0f}},     // zero stays zero
        {{1e-38f, 0.0f}, {1e-38f, 0.0f}}, // length below the tolerance is left alone
    };
    for (const auto& c : cases) {
        Vec2 v = c.in;
        v.normalize();
        EXPECT_NEAR(v.x, c.out.x, 1e-6f);
        EXPECT_NEAR(v.y, c.out.y, 1e-6f);
        // The copying form must agree with the in-place form for every row, including the two that
        // leave their input alone.
        EXPECT_EQ(c.in.getNormalized(), v);
    }
}

TEST(Vec2, UnitLengthIsLeftBitForBit)
{
    // 0.6² + 0.8² is exactly 1 in float; normalising must not touch it.
    Vec2 v(0.6f, 0.8f);
    ASSERT_EQ(v.x * v.x + v.y * v.y, 1.0f);
    const Vec2 before = v;
    v.normalize();
    // Comparing bytes catches even a change in the last bit, which a tolerance would let through.
    EXPECT_EQ(std::memcmp(&v, &before, sizeof(v)), 0);
}

TEST(Vec2, EqualsIsStrictlyWithinFloatEpsilon)
{
    const float eps = fw::MATH_FLOAT_EPSILON;
    EXPECT_TRUE(Vec2(1.0f, 2.0f).equals(Vec2(1.0f, 2.0f)));
    EXPECT_TRUE(Vec2(0.0f, 0.0f).equals(Vec2(eps * 0.5f, 0.0f)));
    // A difference of exactly eps already counts as unequal, so the bound itself is excluded.
    EXPECT_FALSE(Vec2(0.0f, 0.0f).equals(Vec2(eps, 0.0f)));
    EXPECT_FALSE(Vec2(0.0f, 0.0f).equals(Vec2(0.0f, 2.0f * eps)));
}

TEST(Vec2, RotateByAngleAboutPivot)
{
    // Relative to the pivot the point is (1, 0); a quarter turn counterclockwise makes that (0,
    // 1), and adding the pivot back gives (1, 2).
    const Vec2 r = Vec2(2.0f, 1.0f).rotateByAngle(Vec2(1.0f, 1.0f), static_cast<float>(M_PI / 2));
    EXPECT_NEAR(r.x, 1.0f, 1e-6f);
    EXPECT_NEAR(r.y, 2.0f, 1e-6f);
}

TEST(Vec2, LineIntersectCases)
{
    struct Case {
        // s runs along A to B and t along C to D. In the second row AB is one unit long and the
        // crossing lies at x = 3, so s is 3, while y = 0 is half way along CD.
        Vec2 a, b, c, d;
        bool hit;
        float s, t;
    } cases[] = {
        // right angles through the origin
        {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, true, 0.5f, 0.5f},
        // crossing outside both segments: parameters unbounded
        {{0, 0}, {1, 0}, {3, -1}, {3, 1}, true, 3.0f, 0.5f},
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true, 0.5f, 0.5f},
        {{0, 0}, {0, 0}, {0, -1}, {0, 1}, false, 0, 0}, // A equals B
        {{0, 0}, {1, 0}, {5, 5}, {5, 5}, false, 0, 0},  // C equals D
        {{0, 0}, {1, 0}, {0, 1}, {1, 1}, false, 0, 0},  // parallel
        {{0, 0}, {1, 0}, {2, 0}, {3, 0}, false, 0, 0},  // same line
    };
    for (const auto& c : cases) {
        // Markers no row expects, so a miss that still writes its outputs is noticed.
        float s = -99.0f;
        float t = -99.0f;
        EXPECT_EQ(Vec2::isLineIntersect(c.a, c.b, c.c, c.d, &s, &t), c.hit);
        if (c.hit) {
            EXPECT_NEAR(s, c.s, 1e-6f);
            EXPECT_NEAR(t, c.t, 1e-6f);
        } else {
            EXPECT_EQ(s, -99.0f);
            EXPECT_EQ(t, -99.0f);
        }
    }
    // The outputs are optional.
    EXPECT_TRUE(Vec2::isLineIntersect({-1, 0}, {1, 0}, {0, -1}, {0, 1}));
}

TEST(Vec3, NormalizeAndCross)
{
    Vec3 v(0.0f, 3.0f, 4.0f);
    v.normalize();
    EXPECT_NEAR(v.y, 0.6f, 1e-6f);
    EXPECT_NEAR(v.z, 0.8f, 1e-6f);

    Vec3 zero;
    zero.normalize();
    EXPECT_EQ(zero, Vec3::ZERO);

    Vec3 unit(1.0f, 0.0f, 0.0f);
    unit.normalize();
    EXPECT_EQ(unit, Vec3::UNIT_X);

    Vec3 c;
    Vec3::cross(Vec3::UNIT_X, Vec3::UNIT_Y, &c);
    EXPECT_EQ(c, Vec3::UNIT_Z);
    Vec3 a(1.0f, 2.0f, 3.0f);
    // Storing x before y is computed would spoil the result: y would become 3 * 4 - (-3) * 6 = 30
    // instead of 3 * 4 - 1 * 6 = 6.
    a.cross(Vec3(4.0f, 5.0f, 6.0f)); // in place: the output aliases an input
    EXPECT_EQ(a, Vec3(-3.0f, 6.0f, -3.0f));
    EXPECT_FLOAT_EQ(Vec3::dot(Vec3(1, 2, 3), Vec3(4, 5, 6)), 32.0f);
    EXPECT_FLOAT_EQ(Vec3(1, 2, 3).distance(Vec3(1, 5, 7)), 5.0f);
}

TEST(Vec3, FromColorSplitsRgbBytes)
{
    const Vec3 v = Vec3::fromColor(0xFF8000);
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    EXPECT_FLOAT_EQ(v.y, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(v.z, 0.0f);
}

TEST(Vec4, FromColorAndClamp)
{
    // The highest byte goes to x and the lowest to w; four different bytes expose any swap.
    const Vec4 c = Vec4::fromColor(0x11223344);
    EXPECT_FLOAT_EQ(c.x, 0x11 / 255.0f);
    EXPECT_FLOAT_EQ(c.y, 0x22 / 255.0f);
    EXPECT_FLOAT_EQ(c.z, 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(c.w, 0x44 / 255.0f);

    Vec4 v(-2.0f, 0.5f, 9.0f, 3.0f);
    // For w, 3 is raised to 5 and then cut to 4. Applying the maximum first would end at 5.
    v.clamp(Vec4(0, 0, 0, 5), Vec4(1, 1, 1, 4)); // min above max: max wins
    EXPECT_EQ(v, Vec4(0.0f, 0.5f, 1.0f, 4.0f));

    Vec4 w(1, 2, 3, 4);
    w.add(Vec4(1, 1, 1, 1));
    w.scale(2.0f);
    w.subtract(Vec4(4, 4, 4, 4));
    EXPECT_EQ(w, Vec4(0, 2, 4, 6));
}
