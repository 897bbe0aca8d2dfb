/*
 * Turns direction vectors by rotation matrices, to scatter a direction around itself by a given
 * angle.
 */
#include "extensions/Particle3D/PA/system/PAVectorHelper.h"

#include <cstdlib>

#include "math/Mat4.h"
#include "math/Quaternion.h"

namespace fw {

namespace {

Vec3 turned(const Vec3& v, const Vec3& axis, float angle)
{
    Mat4 rotation;
    Mat4::createRotation(Quaternion(axis, angle), &rotation);
    Vec3 result;
    rotation.transformVector(v, &result);
    return result;
}

} // namespace

Vec3 anyPerpendicular(const Vec3& v)
{
    Vec3 w;
    Vec3::cross(v, Vec3(1.0f, 0.0f, 0.0f), &w);
    // A v along the x axis gives a zero cross product, which has no direction to normalize; (1, 0,
    // 0) then crosses with y to give (0, 0, 1).
    if (w.lengthSquared() < 1e-12f) {
        Vec3::cross(v, Vec3(0.0f, 1.0f, 0.0f), &w);
    }
    w.normalize();
    return w;
}

Vec3 randomlyDeviated(const Vec3& direction, float angle, const Vec3& up)
{
    Vec3 axis = up == Vec3::ZERO ? anyPerpendicular(direction) : up;
    // Where RAND_MAX is 2147483647, this spreads the draw over one full turn.
    const float spin = static_cast<float>(std::rand() * (1.0 / 2147483648.0) * 2.0 * 3.141592653589793);
    axis = turned(axis, direction, spin);
    return turned(direction, axis, angle);
}

} // namespace fw
