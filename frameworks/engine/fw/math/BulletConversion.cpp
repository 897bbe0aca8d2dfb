/*
 * Copies vectors and transforms element by element between the engine's column-major matrices and
 * the physics library's row-stored basis.
 */
#include "math/BulletConversion.h"

#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

namespace fw {

Vec3 convertbtVector3ToVec3(const btVector3& v)
{
    return Vec3(static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z()));
}

btVector3 convertVec3TobtVector3(const Vec3& v)
{
    // This constructor sets the fourth float to 0.
    return btVector3(v.x, v.y, v.z);
}

Mat4 convertbtTransformToMat4(const btTransform& t)
{
    // The loops and origin lines skip elements 3, 7, 11 and 15, so the bottom row keeps the
    // default matrix's values.
    Mat4 m;
    const btMatrix3x3& basis = t.getBasis();
    for (int r = 0; r < 3; ++r) {
        const btVector3& row = basis[r];
        for (int c = 0; c < 3; ++c) {
            // Row r, column c lands at c * 4 + r, so row 0, column 2 goes to m[8].
            m.m[c * 4 + r] = static_cast<float>(row[c]);
        }
    }
    const btVector3& origin = t.getOrigin();
    m.m[12] = static_cast<float>(origin.x());
    m.m[13] = static_cast<float>(origin.y());
    m.m[14] = static_cast<float>(origin.z());
    return m;
}

btTransform convertMat4TobtTransform(const Mat4& m)
{
    // btMatrix3x3 takes its numbers row by row, hence the stride of 4.
    const btMatrix3x3 basis(m.m[0], m.m[4], m.m[8], m.m[1], m.m[5], m.m[9], m.m[2], m.m[6], m.m[10]);
    return btTransform(basis, btVector3(m.m[12], m.m[13], m.m[14]));
}

} // namespace fw
