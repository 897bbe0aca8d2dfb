/*
 * Checks that vectors and transforms survive the passage between the engine's math types and
 * Bullet's. Matrices are compared element by element, by round trip and by moving one point on
 * both sides. Only the upper three rows cross over.
 */
#include <gtest/gtest.h>

#include <LinearMath/btTransform.h>

#include "MathTestUtil.h"
#include "math/BulletConversion.h"

using fw::Mat4;
using fw::Quaternion;
using fw::Vec3;

TEST(BulletConversion, VectorsCarryXyzAndZeroTheFourth)
{
    btVector3 v(1, 2, 3);
    v.m_floats[3] = 99.0f; // ignored on the way in
    EXPECT_EQ(fw::convertbtVector3ToVec3(v), Vec3(1, 2, 3));

    const btVector3 out = fw::convertVec3TobtVector3(Vec3(4, 5, 6));
    EXPECT_EQ(out.x(), 4.0f);
    EXPECT_EQ(out.y(), 5.0f);
    EXPECT_EQ(out.z(), 6.0f);
    EXPECT_EQ(out.m_floats[3], 0.0f);
}

TEST(BulletConversion, BasisRowsAreMatrixRows)
{
    // Rows as written on paper, with a scale and a shear, which are copied
    // as they are.
    const Mat4 m(1, 2, 3, 10, 4, 5, 6, 20, 7, 8, 9, 30, 0, 0, 0, 1);
    const btTransform t = fw::convertMat4TobtTransform(m);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // The matrix stores columns one after another: row 0, column 1 is m.m[4], which holds
            // 2.
            EXPECT_EQ(t.getBasis()[r][c], m.m[c * 4 + r]) << r << "," << c;
        }
    }
    EXPECT_EQ(t.getOrigin().x(), 10.0f);
    EXPECT_EQ(t.getOrigin().y(), 20.0f);
    EXPECT_EQ(t.getOrigin().z(), 30.0f);
    EXPECT_EQ(fw::convertbtTransformToMat4(t), m);
}

TEST(BulletConversion, PointsTransformAlikeOnBothSides)
{
    Mat4 m;
    Mat4::createTranslation(1, -2, 3, &m);
    m.rotate(Quaternion(Vec3(1, 2, 3), 0.9f));
    const btTransform t = fw::convertMat4TobtTransform(m);
    Vec3 p(0.5f, 4, -1);
    // Must run before transformPoint, which overwrites p with its own result.
    const btVector3 q = t * fw::convertVec3TobtVector3(p);
    m.transformPoint(&p);
    fw::test::expectVec3Near(fw::convertbtVector3ToVec3(q), p);
}

TEST(BulletConversion, BottomRowIsNotCarried)
{
    const Mat4 m(1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0.5f, 0.25f, 2, 3);
    const Mat4 back = fw::convertbtTransformToMat4(fw::convertMat4TobtTransform(m));
    // The last row 0.5, 0.25, 2, 3 comes back as 0, 0, 0, 1, since a btTransform holds just a
    // basis and an origin.
    EXPECT_EQ(back, Mat4(1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1));
}
