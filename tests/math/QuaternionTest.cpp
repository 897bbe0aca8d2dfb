/*
 * Covers quaternion construction, products, inverses, interpolation and conversion from matrices.
 * Products follow the matrix convention: the right factor is applied first. Since q and -q
 * describe one rotation, most rotation results are compared up to sign, while endpoints and copies
 * are compared exactly. Spherical interpolation is measured against a separate double-precision
 * reference, which takes the shorter arc by negating one input when the dot product is negative.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MathTestUtil.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"

using fw::Mat4;
using fw::Quaternion;
using fw::Vec3;
using fw::test::expectSameRotation;
using fw::test::expectVec3Near;

namespace {

const float kPi = static_cast<float>(M_PI);

// Textbook spherical interpolation in double precision, shorter arc.
Quaternion referenceSlerp(const Quaternion& a, Quaternion b, double t)
{
    double cosT = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w;
    if (cosT < 0) {
        b = Quaternion(-b.x, -b.y, -b.z, -b.w);
        cosT = -cosT;
    }
    // Rounding can push the dot product slightly above 1, where acos would return NaN, so it is
    // capped. The inputs must still differ as rotations: a zero angle makes s zero, and the
    // weights below divide by it.
    const double theta = std::acos(std::min(1.0, cosT));
    const double s = std::sin(theta);
    const double ka = std::sin((1 - t) * theta) / s;
    const double kb = std::sin(t * theta) / s;
    return Quaternion(float(ka * a.x + kb * b.x), float(ka * a.y + kb * b.y), float(ka * a.z + kb * b.z),
                      float(ka * a.w + kb * b.w));
}

} // namespace

TEST(Quaternion, DefaultsAndIdentity)
{
    EXPECT_TRUE(Quaternion().isIdentity());
    EXPECT_EQ(Quaternion::identity(), Quaternion(0, 0, 0, 1));
    // Comparing addresses shows that identity() returns a reference to one shared object, not a
    // fresh copy.
    EXPECT_EQ(&Quaternion::identity(), &Quaternion::identity());
    EXPECT_TRUE(Quaternion(0, 0, 0, 0).isZero());
    EXPECT_FALSE(Quaternion().isZero());
}

TEST(Quaternion, AxisAngleNormalisesTheAxis)
{
    const Quaternion q(Vec3(0.0f, 0.0f, 5.0f), kPi / 2);
    EXPECT_NEAR(q.x, 0.0f, 1e-7f);
    // A quaternion stores half the angle, so a quarter turn gives the sine and cosine of 45
    // degrees, about 0.707 each.
    EXPECT_NEAR(q.z, std::sin(kPi / 4), 1e-6f);
    EXPECT_NEAR(q.w, std::cos(kPi / 4), 1e-6f);
    // A quarter turn about z takes x to y.
    expectVec3Near(q * Vec3::UNIT_X, Vec3::UNIT_Y);
}

TEST(Quaternion, ProductComposesRotations)
{
    const Quaternion qx(Vec3::UNIT_X, kPi / 2);
    const Quaternion qz(Vec3::UNIT_Z, kPi / 2);
    // q1·q2 applies q2 first.
    const Quaternion both = qz * qx;
    expectVec3Near(both * Vec3::UNIT_Y, qz * (qx * Vec3::UNIT_Y));
    // qx takes y to z, and qz leaves z alone. In the other order y would go to -x and stay there.
    expectVec3Near(both * Vec3::UNIT_Y, Vec3(0, 0, 1));

    Quaternion inPlace = qz;
    inPlace.multiply(qx);
    EXPECT_EQ(inPlace, both);
    // Hamilton's i·j = k.
    EXPECT_EQ(Quaternion(1, 0, 0, 0) * Quaternion(0, 1, 0, 0), Quaternion(0, 0, 1, 0));
}

TEST(Quaternion, InverseCases)
{
    struct Case {
        Quaternion in;
        bool ok;
        Quaternion out;
    } cases[] = {
        {{0, 0, 0, 1}, true, {0, 0, 0, 1}},
        {{1, 0, 0, 0}, true, {-1, 0, 0, 0}},   // unit: conjugate
        {{0, 0, 0, 2}, true, {0, 0, 0, 0.5f}}, // length 2: conjugate / 4
        {{0, 2, 0, 0}, true, {0, -0.5f, 0, 0}},
        {{0, 0, 0, 0}, false, {0, 0, 0, 0}}, // zero: unchanged
        {{0, 0, 0, 0.0001f}, false, {0, 0, 0, 0.0001f}},
    };
    // The last row has a squared length of only about 1e-8, which is treated as zero: the call
    // returns false and the value stays as it was.
    for (const auto& c : cases) {
        Quaternion q = c.in;
        EXPECT_EQ(q.inverse(), c.ok);
        EXPECT_NEAR(q.x, c.out.x, 1e-7f);
        EXPECT_NEAR(q.y, c.out.y, 1e-7f);
        EXPECT_NEAR(q.z, c.out.z, 1e-7f);
        EXPECT_NEAR(q.w, c.out.w, 1e-7f);
    }
    const Quaternion q(0.1f, 0.2f, 0.3f, 0.4f);
    // The squared length of q is 0.3, so a conjugate without the division would give w = 0.3 here
    // instead of 1.
    expectSameRotation(q * q.getInversed(), Quaternion::identity());
}

TEST(Quaternion, NormalizeLeavesUnitAndZero)
{
    Quaternion q(0, 0, 3, 4);
    q.normalize();
    // The length is 5, so the parts become 3 / 5 and 4 / 5.
    EXPECT_NEAR(q.z, 0.6f, 1e-6f);
    EXPECT_NEAR(q.w, 0.8f, 1e-6f);
    Quaternion z(0, 0, 0, 0);
    z.normalize();
    EXPECT_TRUE(z.isZero());
}

TEST(Quaternion, LerpEndpointsAndMidpoint)
{
    const Quaternion a(1, 2, 3, 4);
    const Quaternion b(5, 6, 7, 8);
    Quaternion d;
    Quaternion::lerp(a, b, 0.0f, &d);
    EXPECT_EQ(d, a);
    Quaternion::lerp(a, b, 1.0f, &d);
    EXPECT_EQ(d, b);
    Quaternion::lerp(a, b, 0.25f, &d);
    EXPECT_EQ(d, Quaternion(2, 3, 4, 5)); // not normalised
}

TEST(Quaternion, SlerpEndpointsAreExact)
{
    // Deliberately not of unit length: the endpoints must not be corrected.
    const Quaternion a(0.1f, 0.2f, 0.3f, 0.9f);
    const Quaternion b(-0.4f, 0.1f, 0.7f, 0.5f);
    Quaternion d;
    Quaternion::slerp(a, b, 0.0f, &d);
    EXPECT_EQ(d, a);
    Quaternion::slerp(a, b, 1.0f, &d);
    EXPECT_EQ(d, b);
    // Equal inputs have no angle between them, and the sine formula would become 0 / 0. The input
    // must come back unchanged instead.
    Quaternion::slerp(a, a, 0.3f, &d);
    EXPECT_EQ(d, a);
}

TEST(Quaternion, SlerpFollowsSphericalInterpolation)
{
    const Vec3 axis = Vec3(1, 2, 3).getNormalized();
    const Quaternion from(axis, 0.2f);
    // The start and end axes differ, so the path is not a plain turn about one axis.
    for (float degrees : {10.0f, 60.0f, 120.0f, 170.0f}) {
        const Quaternion to(Vec3(-1, 1, 0), degrees * kPi / 180.0f);
        for (float t : {0.1f, 0.25f, 0.5f, 0.75f, 0.9f}) {
            Quaternion got;
            Quaternion::slerp(from, to, t, &got);
            SCOPED_TRACE(testing::Message() << degrees << " deg, t " << t);
            expectSameRotation(got, referenceSlerp(from, to, t), 1e-3f);
            // The result must come out close to unit length without a separate normalising step.
            EXPECT_NEAR(got.x * got.x + got.y * got.y + got.z * got.z + got.w * got.w, 1.0f, 1e-3f);
        }
    }
}

TEST(Quaternion, SlerpTakesTheShorterArc)
{
    const Quaternion a(Vec3::UNIT_Z, 10.0f * kPi / 180.0f);
    const Quaternion b(Vec3::UNIT_Z, 30.0f * kPi / 180.0f);
    const Quaternion negB(-b.x, -b.y, -b.z, -b.w); // the same rotation as b
    Quaternion got;
    // The half angles are 5 and 15 degrees, so the dot product of a and negB is -cos(10°). The
    // negative sign is what calls for the flip to the shorter arc.
    Quaternion::slerp(a, negB, 0.5f, &got);
    // Halfway is 20 degrees, not the long way round through 200.
    expectSameRotation(got, Quaternion(Vec3::UNIT_Z, 20.0f * kPi / 180.0f), 1e-4f);

    // Between q and -q there is nothing to travel: every t gives q's rotation.
    const Quaternion q(Vec3(1, 1, 0), 0.7f);
    for (float t : {0.25f, 0.5f, 0.75f}) {
        Quaternion::slerp(q, Quaternion(-q.x, -q.y, -q.z, -q.w), t, &got);
        // Only the rotation is pinned here, not the length of the result, so it is normalised
        // before comparing.
        expectSameRotation(got.getNormalized(), q, 1e-4f);
    }
}

TEST(Quaternion, FromRotationMatrixRoundTrips)
{
    // An angle of 2.5 gives a trace of 1 + 2cos(2.5), about -0.6, so the conversion cannot rely on
    // a positive trace.
    const Quaternion q(Vec3(0.3f, -1.0f, 0.5f), 2.5f);
    Mat4 m;
    Mat4::createRotation(q, &m);
    Quaternion back;
    Quaternion::createFromRotationMatrix(m, &back);
    expectSameRotation(back, q, 1e-5f);
    // The constructor from a matrix must agree with the static function, again up to sign, because
    // a matrix does not record which of q and -q it came from.
    expectSameRotation(Quaternion(m), q, 1e-5f);
}
