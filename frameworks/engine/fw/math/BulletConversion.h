// Conversions between the engine's Vec3 and Mat4 and the 3D physics
// library's vector and transform. Both sides hold the same 3×3 block (the
// physics basis is stored by rows); nothing is normalised or separated.
#pragma once

#include "math/Mat4.h"
#include "math/Vec3.h"

class btVector3;
class btTransform;

namespace fw {

// The physics vector's fourth float is ignored.
Vec3 convertbtVector3ToVec3(const btVector3& v);
// The fourth float is written as 0.
btVector3 convertVec3TobtVector3(const Vec3& v);
// The bottom row comes out as (0, 0, 0, 1).
Mat4 convertbtTransformToMat4(const btTransform& t);
// The bottom row of the matrix is dropped.
btTransform convertMat4TobtTransform(const Mat4& m);

} // namespace fw
