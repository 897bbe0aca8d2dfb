// Comparison helpers shared by the math tests.
#pragma once

#include <gtest/gtest.h>

#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec3.h"

namespace fw::test {

// Walks the storage order, so a reported element 12 is the x translation. A tolerance of 0 demands
// equal values.
inline void expectMatNear(const Mat4& actual, const Mat4& expected, float tol = 1e-5f)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.m[i], expected.m[i], tol) << "element " << i;
    }
}

inline void expectVec3Near(const Vec3& actual, const Vec3& expected, float tol = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// q and -q are the same rotation.
inline void expectSameRotation(const Quaternion& actual, const Quaternion& expected, float tol = 1e-5f)
{
    // A negative dot product means the two lie in opposite halves, so the expected value is
    // negated before comparing. For w = 1 against w = -1 the dot is -1 and both sides become 1.
    const float dot = actual.x * expected.x + actual.y * expected.y + actual.z * expected.z + actual.w * expected.w;
    const float sign = dot < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(actual.x, sign * expected.x, tol);
    EXPECT_NEAR(actual.y, sign * expected.y, tol);
    EXPECT_NEAR(actual.z, sign * expected.z, tol);
    EXPECT_NEAR(actual.w, sign * expected.w, tol);
}

} // namespace fw::test
