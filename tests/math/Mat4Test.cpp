/*
 * Fixes the conventions of Mat4 that other code depends on: column-major storage, column vectors,
 * and in-place helpers that multiply on the right, so the factor written last reaches a point
 * first. From there it covers products, projections, view matrices, rotations, inversion and
 * decomposition. Where the same result can be reached by two routes, the tests compare them, with
 * a tolerance of 0 or plain equality when the numbers must match exactly. Failure cases check both
 * the return value and which outputs stay untouched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "MathTestUtil.h"
#include "math/Mat4.h"
#include "math/MathUtil.h"

using fw::Mat4;
using fw::MathUtil;
using fw::Quaternion;
using fw::Vec3;
using fw::Vec4;
using fw::test::expectMatNear;
using fw::test::expectSameRotation;
using fw::test::expectVec3Near;

namespace {

// The nearest float to pi, so the cosine of kPi / 2 is tiny but not zero. Tests that use it
// compare with a tolerance or against a result computed from the same value.
const float kPi = static_cast<float>(M_PI);

// A translation, a rotation and a non-uniform scale composed: T × R × S.
Mat4 makeTRS(const Vec3& t, const Quaternion& r, const Vec3& s)
{
    // Each call below multiplies on the right, so a point is scaled first, then rotated, then
    // translated. Reordering the calls changes the matrix whenever the scale is non-uniform or the
    // translation is not zero.
    Mat4 m;
    Mat4::createTranslation(t, &m);
    m.rotate(r);
    m.scale(s);
    return m;
}

} // namespace

TEST(Mat4, LayoutIsColumnMajor)
{
    // Written row by row, stored transposed.
    const Mat4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const float expected[16] = {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16};
    // Comparing raw memory checks the storage order itself, without relying on the matrix's own
    // equality operator.
    EXPECT_EQ(std::memcmp(m.m, expected, sizeof(expected)), 0);

    // The array constructor copies as is.
    EXPECT_EQ(std::memcmp(Mat4(expected).m, expected, sizeof(expected)), 0);

    Mat4 t;
    Mat4::createTranslation(7, 8, 9, &t);
    EXPECT_EQ(t.m[12], 7.0f);
    EXPECT_EQ(t.m[13], 8.0f);
    EXPECT_EQ(t.m[14], 9.0f);
    // The same translation written on paper has it in the last column.
    EXPECT_EQ(t, Mat4(1, 0, 0, 7, 0, 1, 0, 8, 0, 0, 1, 9, 0, 0, 0, 1));

    EXPECT_EQ(Mat4(), Mat4::IDENTITY);
    EXPECT_TRUE(Mat4().isIdentity());
}

TEST(Mat4, TransformsPointsAndVectors)
{
    Mat4 m;
    Mat4::createTranslation(10, 20, 30, &m);
    // The scale is applied before the translation: x goes 1 → 2 → 12. In the other order it would
    // be (1 + 10) × 2 = 22.
    m.scale(2.0f);

    Vec3 p(1, 2, 3);
    m.transformPoint(&p);
    EXPECT_EQ(p, Vec3(12, 24, 36));

    // Directions are not moved by the translation.
    Vec3 v(1, 2, 3);
    m.transformVector(&v);
    EXPECT_EQ(v, Vec3(2, 4, 6));

    Vec3 w;
    // The fourth argument weights the translation: x = 2 × 1 + 10 × 0.5 = 7. A weight of 1 acts as
    // a point and 0 as a direction.
    m.transformVector(1, 1, 1, 0.5f, &w);
    EXPECT_EQ(w, Vec3(7, 12, 17));

    Vec4 h(1, 2, 3, 1);
    m.transformVector(&h);
    EXPECT_EQ(h, Vec4(12, 24, 36, 1));

    Mat4 persp;
    Mat4::createPerspective(90, 1, 1, 3, &persp);
    EXPECT_FLOAT_EQ((persp * Vec4(0, 0, -2, 1)).w, 2.0f); // w picks up -z
}

TEST(Mat4, ProductOrderAppliesTheRightFactorFirst)
{
    Mat4 t;
    Mat4::createTranslation(5, 0, 0, &t);
    Mat4 r;
    Mat4::createRotationZ(kPi / 2, &r);

    // (T × R) p: rotate first, then translate.
    Vec3 p;
    (t * r).transformPoint(Vec3(1, 0, 0), &p);
    expectVec3Near(p, Vec3(5, 1, 0));
    // (R × T) p: translate first.
    (r * t).transformPoint(Vec3(1, 0, 0), &p);
    expectVec3Near(p, Vec3(0, 6, 0));

    // In place is this = this × m, and the output may alias either input.
    Mat4 a = t;
    a.multiply(r);
    expectMatNear(a, t * r, 0);
    Mat4 b = r;
    // b is both the right factor and the destination, so the product must not overwrite elements
    // it still has to read.
    Mat4::multiply(t, b, &b);
    expectMatNear(b, t * r, 0);
}

// 2D transforms (no depth, no perspective) multiply through the short
// product, which gives exactly what the full one does; anything else takes
// the full product.
TEST(Mat4, FlatMatricesMultiplyAsTheFullProductDoes)
{
    Mat4 shear;
    shear.m[1] = 0.2f;
    shear.m[4] = -0.7f;
    shear.m[12] = 5.5f;
    // A scale along z still counts as flat, so m[10] need not be 1 for the short product to apply.
    shear.m[10] = 3.0f;
    Mat4 scale;
    Mat4::createScale(2.0f, 0.5f, 3.0f, &scale);
    Mat4 turn;
    Mat4::createRotationZ(0.3f, &turn);
    Mat4 moved;
    Mat4::createTranslation(3.25f, -4.5f, 0.0f, &moved);
    const Mat4 flat[] = {Mat4::IDENTITY, moved, scale, turn, shear, moved * turn * scale};

    Mat4 lifted;
    Mat4::createTranslation(1.0f, 2.0f, 0.5f, &lifted);
    Mat4 tilted;
    Mat4::createRotationX(0.4f, &tilted);
    Mat4 perspective;
    Mat4::createPerspective(60.0f, 1.5f, 1.0f, 100.0f, &perspective);
    // Each of these breaks flatness in its own way: a shift along z, a turn that mixes y with z,
    // and a projection that makes w depend on z.
    const Mat4 deep[] = {lifted, tilted, perspective};

    for (const Mat4& a : flat) {
        EXPECT_TRUE(a.isFlat());
        for (const Mat4& b : flat) {
            Mat4 full;
            Mat4::multiply(a, b, &full);
            Mat4 quick;
            Mat4::multiplyAffine(a, b, &quick);
            EXPECT_EQ(quick, full);
            // A product of flat matrices must itself be flat, so that chains of 2D transforms keep
            // to the short product.
            EXPECT_TRUE(quick.isFlat());
        }
        for (const Mat4& b : deep) {
            EXPECT_FALSE(b.isFlat());
            Mat4 quick;
            // One factor that is not flat is enough to require the full product, whichever side it
            // stands on, so both orders are tried.
            Mat4::multiplyAffine(a, b, &quick);
            EXPECT_EQ(quick, a * b);
            Mat4::multiplyAffine(b, a, &quick);
            EXPECT_EQ(quick, b * a);
        }
    }
    // The output may be an input.
    Mat4 same = shear;
    // The destination is the left factor here, so its old values must survive until the whole
    // product is computed.
    Mat4::multiplyAffine(same, turn, &same);
    EXPECT_EQ(same, shear * turn);
}

TEST(Mat4, MathUtilKernelsTolerateAliasing)
{
    const float src[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    float m[16];
    std::memcpy(m, src, sizeof(m));
    MathUtil::transposeMatrix(m, m);
    // The transpose of the column-major array is the same numbers read row by row.
    EXPECT_EQ(Mat4(m), Mat4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16));

    float v[4] = {1, 1, 1, 1};
    // Input and output are the same array. v[0] becomes 28, the sum of elements 0, 4, 8 and 12. If
    // it were stored before the other rows were computed, v[3] would start from 4 × 28 instead of
    // 4 × 1.
    MathUtil::transformVec4(src, v, v);
    EXPECT_EQ(v[0], 1 + 5 + 9 + 13);
    EXPECT_EQ(v[3], 4 + 8 + 12 + 16);

    float three[4] = {0, 0, 0, -7};
    // The vector (1, 0, 0, 0) picks out the first column, 1, 2, 3. The -7 is a marker that would
    // reveal a write past the third component.
    MathUtil::transformVec4(src, 1, 0, 0, 0, three);
    EXPECT_EQ(three[0], 1);
    EXPECT_EQ(three[2], 3);
    EXPECT_EQ(three[3], -7); // the fourth component is not written

    float scaled[16];
    MathUtil::multiplyMatrix(src, 2.0f, scaled);
    EXPECT_EQ(scaled[15], 32.0f);

    float c[3];
    const float x[3] = {1, 0, 0};
    const float y[3] = {0, 1, 0};
    // x × y = z holds in a right-handed system; swapping the operands would give -z.
    MathUtil::crossVec3(x, y, c);
    EXPECT_EQ(Vec3(c), Vec3::UNIT_Z);
}

TEST(Mat4, PerspectiveValues)
{
    Mat4 m;
    Mat4::createPerspective(90.0f, 2.0f, 1.0f, 101.0f, &m);
    // Starting from zero matters because m[15] must be 0 in a perspective matrix. With a 90 degree
    // field of view 1 / tan(45°) is 1, which gives m[5], and dividing by the aspect ratio 2 gives
    // m[0] = 0.5.
    Mat4 expected = Mat4::ZERO;
    expected.m[0] = 0.5f;
    expected.m[5] = 1.0f;
    expected.m[10] = -102.0f / 100.0f;
    expected.m[11] = -1.0f;
    expected.m[14] = -2.0f * 101.0f / 100.0f;
    expectMatNear(m, expected);

    // The near and far planes land on -1 and +1 in normalised depth.
    const Vec4 nearPt = m * Vec4(0, 0, -1, 1);
    const Vec4 farPt = m * Vec4(0, 0, -101, 1);
    // At the near plane z is 1.02 - 2.02 = -1 and w is 1. At the far plane z is 103.02 - 2.02 =
    // 101 and w is 101, so the quotient is 1.
    EXPECT_NEAR(nearPt.z / nearPt.w, -1.0f, 1e-5f);
    EXPECT_NEAR(farPt.z / farPt.w, 1.0f, 1e-5f);
}

TEST(Mat4, PerspectiveWithDegenerateFieldOfViewLeavesDestination)
{
    // Half of these angles is 0, 90 or 180 degrees, where the tangent is zero or unbounded and no
    // usable scale exists. The call must give up before it writes, since the caller's matrix has
    // to stay whole.
    for (float fov : {0.0f, 180.0f, 360.0f}) {
        Mat4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
        const Mat4 before = m;
        Mat4::createPerspective(fov, 1.5f, 0.1f, 100.0f, &m);
        EXPECT_EQ(m, before) << fov;
    }
}

TEST(Mat4, OrthographicMapsTheBoxToClipSpace)
{
    Mat4 m;
    Mat4::createOrthographicOffCenter(0, 960, 0, 640, -1024, 1024, &m);
    // The view looks down -z, so the near distance -1024 is the plane z = 1024, which maps to
    // depth -1, and the far distance 1024 is the plane z = -1024.
    Vec3 lo(0, 0, 1024);
    Vec3 hi(960, 640, -1024);
    m.transformPoint(&lo);
    m.transformPoint(&hi);
    expectVec3Near(lo, Vec3(-1, -1, -1));
    expectVec3Near(hi, Vec3(1, 1, 1));
    EXPECT_EQ(m.m[15], 1.0f);
}

TEST(Mat4, LookAtPutsTheEyeAtTheOriginLookingDownMinusZ)
{
    const Vec3 eye(3, 4, 10);
    const Vec3 target(3, 4, 0);
    Mat4 m;
    Mat4::createLookAt(eye, target, Vec3(0, 7, 0), &m); // the up vector need not be unit
    Vec3 e;
    m.transformPoint(eye, &e);
    expectVec3Near(e, Vec3::ZERO);
    Vec3 t;
    m.transformPoint(target, &t);
    // The target lies 10 units ahead of the eye, and ahead means -z in view space.
    expectVec3Near(t, Vec3(0, 0, -10));
    Vec3 up;
    // A point one unit above the eye must stay one unit above it. An up vector of length 7 used
    // without normalising would stretch this distance.
    m.transformPoint(Vec3(3, 5, 10), &up);
    expectVec3Near(up, Vec3(0, 1, 0));

    Mat4 same;
    Mat4::createLookAt(3, 4, 10, 3, 4, 0, 0, 7, 0, &same);
    EXPECT_EQ(same, m);
}

TEST(Mat4, RotationsAgree)
{
    // The axis is not of unit length, so the two routes agree only if both normalise it.
    const Vec3 axis(1, -2, 0.5f);
    const float angle = 0.8f;
    Mat4 fromAxis;
    Mat4::createRotation(axis, angle, &fromAxis);
    Mat4 fromQuat;
    Mat4::createRotation(Quaternion(axis, angle), &fromQuat);
    expectMatNear(fromAxis, fromQuat);

    Mat4 z;
    Mat4::createRotationZ(0.3f, &z);
    Mat4 zAxis;
    Mat4::createRotation(Vec3(0, 0, 4), 0.3f, &zAxis);
    expectMatNear(z, zAxis);
    // m[1] and m[4] are row 1, column 0 and row 0, column 1. A positive sine in m[1] makes
    // positive angles turn x towards y.
    EXPECT_FLOAT_EQ(z.m[1], std::sin(0.3f));
    EXPECT_FLOAT_EQ(z.m[4], -std::sin(0.3f));

    Mat4 x;
    Mat4::createRotationX(0.3f, &x);
    Mat4 y;
    Mat4::createRotationY(0.3f, &y);
    Mat4 xAxis;
    Mat4::createRotation(Vec3::UNIT_X, 0.3f, &xAxis);
    Mat4 yAxis;
    Mat4::createRotation(Vec3::UNIT_Y, 0.3f, &yAxis);
    expectMatNear(x, xAxis);
    expectMatNear(y, yAxis);

    // A zero axis is used as given: only the cos terms remain on the diagonal.
    Mat4 degenerate;
    Mat4::createRotation(Vec3::ZERO, 0.5f, &degenerate);
    EXPECT_FLOAT_EQ(degenerate.m[0], std::cos(0.5f));
    EXPECT_EQ(degenerate.m[1], 0.0f);
}

TEST(Mat4, InverseOfInvertibleMatrices)
{
    const Mat4 cases[] = {
        makeTRS(Vec3(1, 2, 3), Quaternion(Vec3(1, 1, 0), 0.7f), Vec3(2, 3, 4)),
        makeTRS(Vec3(-5, 0, 9), Quaternion(Vec3(0, 0, 1), 2.0f), Vec3(1, 1, -1)),
        Mat4(2, 0, 0, 1, 0, 3, 0, 0, 1, 0, 4, 0, 0, 1, 0, 5),
    };
    // The cases are a plain composition, one mirrored along z, and one whose bottom row is not 0,
    // 0, 0, 1, so an inverse that assumes an affine matrix would fail on the last.
    for (const Mat4& m : cases) {
        Mat4 inv = m;
        ASSERT_TRUE(inv.inverse());
        // The inverse is checked on both sides of the product.
        expectMatNear(m * inv, Mat4::IDENTITY, 1e-5f);
        expectMatNear(inv * m, Mat4::IDENTITY, 1e-5f);
        expectMatNear(m.getInversed(), inv, 0);
    }
    // Only the diagonal contributes: the second row has a single non-zero entry, which rules out
    // the other terms and leaves 2 × 3 × 4 × 5 = 120.
    EXPECT_FLOAT_EQ(Mat4(2, 0, 0, 1, 0, 3, 0, 0, 1, 0, 4, 0, 0, 1, 0, 5).determinant(), 120.0f);
}

TEST(Mat4, InverseOfSingularMatrixFailsAndLeavesIt)
{
    const Mat4 cases[] = {
        Mat4::ZERO,
        Mat4(1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1), // two dependent rows
        []() {
            Mat4 s;
            Mat4::createScale(1, 0, 1, &s);
            return s;
        }(),
    };
    for (const Mat4& m : cases) {
        Mat4 copy = m;
        EXPECT_FALSE(copy.inverse());
        EXPECT_EQ(copy, m);
        // getInversed() hands back the matrix itself when there is no inverse, so a caller who
        // must know about failure needs the result of inverse().
        EXPECT_EQ(m.getInversed(), m);
    }
}

TEST(Mat4, DecomposeRecoversTheParts)
{
    const Vec3 t(4, -5, 6);
    const Quaternion r(Vec3(0.2f, 1, -0.4f), 1.1f);
    const Vec3 s(2, 0.5f, 3);
    const Mat4 m = makeTRS(t, r, s);

    Vec3 scale;
    Quaternion rotation;
    Vec3 translation;
    ASSERT_TRUE(m.decompose(&scale, &rotation, &translation));
    expectVec3Near(scale, s);
    // The quaternion may come back negated, so rotations are compared up to sign.
    expectSameRotation(rotation, r);
    expectVec3Near(translation, t);

    // Each output is optional.
    Quaternion onlyRotation;
    EXPECT_TRUE(m.getRotation(&onlyRotation));
    EXPECT_EQ(onlyRotation, rotation);
    Vec3 onlyScale;
    EXPECT_TRUE(m.decompose(&onlyScale, nullptr, nullptr));
    EXPECT_EQ(onlyScale, scale);
    // The return value speaks of the matrix, not of the outputs asked for, so success is reported
    // even when nothing is written.
    EXPECT_TRUE(m.decompose(nullptr, nullptr, nullptr));
}

TEST(Mat4, DecomposeCoversEveryTraceBranch)
{
    // Half turns have a trace of -1 and so take the branch of their largest
    // diagonal element.
    const Vec3 axes[] = {Vec3::UNIT_X, Vec3::UNIT_Y, Vec3::UNIT_Z, Vec3(1, 1, 1)};
    for (const Vec3& axis : axes) {
        // The trace of a rotation is 1 + 2cos(angle): about 2.76 for 0.5 radians, which covers the
        // positive case beside the half turns.
        for (float angle : {kPi, 0.5f}) {
            const Quaternion q(axis, angle);
            Mat4 m;
            Mat4::createRotation(q, &m);
            Quaternion back;
            ASSERT_TRUE(m.getRotation(&back));
            expectSameRotation(back, q, 1e-5f);
        }
    }
}

TEST(Mat4, DecomposeWithZeroAxisWritesScaleAndTranslationOnly)
{
    Mat4 m;
    Mat4::createTranslation(1, 2, 3, &m);
    m.scale(2, 0, 4);
    // The starting values cannot be results of this matrix, so the checks below show which outputs
    // were written. A zero y axis has no direction, hence no rotation can be derived, but its
    // length 0 is still a valid scale.
    Vec3 scale(-1, -1, -1);
    Quaternion rotation(9, 9, 9, 9);
    Vec3 translation;
    EXPECT_FALSE(m.decompose(&scale, &rotation, &translation));
    EXPECT_EQ(scale, Vec3(2, 0, 4));
    EXPECT_EQ(translation, Vec3(1, 2, 3));
    EXPECT_EQ(rotation, Quaternion(9, 9, 9, 9));
}

TEST(Mat4, MirroredMatrixReportsNegativeZScale)
{
    const Quaternion r(Vec3(0, 1, 0), 0.6f);
    const Mat4 m = makeTRS(Vec3::ZERO, r, Vec3(2, 3, -4));
    Vec3 scale;
    Quaternion rotation;
    ASSERT_TRUE(m.decompose(&scale, &rotation, nullptr));
    expectVec3Near(scale, Vec3(2, 3, -4));
    expectSameRotation(rotation, r);

    // Mirroring along x is also reported on z: the rotation absorbs the rest.
    Mat4 mx;
    Mat4::createScale(-1, 1, 1, &mx);
    mx.getScale(&scale);
    // The matrix diag(-1, 1, 1) equals a half turn about y, diag(-1, 1, -1), times the scale (1,
    // 1, -1). A single mirror cannot be traced back to its axis, so z carries the sign by
    // convention.
    EXPECT_EQ(scale, Vec3(1, 1, -1));
}

TEST(Mat4, TransposeAndScalarMultiply)
{
    Mat4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    m.transpose();
    EXPECT_EQ(m, Mat4(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16));
    m.multiply(0.5f);
    EXPECT_EQ(m.m[15], 8.0f);
}

TEST(Mat4, InPlaceHelpersPostMultiply)
{
    Mat4 m;
    Mat4::createScale(2, 2, 2, &m);
    m.translate(1, 0, 0); // translation inside the scale: moves by 2
    EXPECT_EQ(m.m[12], 2.0f);

    Mat4 r;
    Mat4::createTranslation(1, 0, 0, &r);
    Mat4 rotated;
    // This form writes to the destination and must leave r as it was. Had it changed r, the
    // in-place rotation further down would add a second quarter turn and the final comparison
    // would fail.
    r.rotate(Quaternion(Vec3::UNIT_Z, kPi / 2), &rotated);
    Vec3 p;
    rotated.transformPoint(Vec3(1, 0, 0), &p);
    expectVec3Near(p, Vec3(1, 1, 0));
    r.rotate(Quaternion(Vec3::UNIT_Z, kPi / 2));
    EXPECT_EQ(r, rotated);
}
