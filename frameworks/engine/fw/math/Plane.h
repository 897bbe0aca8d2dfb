// A plane as a unit normal and a distance from the origin along it: the
// points p with normal . p == distance lie on it.
#pragma once

#include "math/Vec3.h"

namespace fw {

enum class PointSide {
    ON_PLANE = 0,
    FRONT_OF_PLANE = 1,
    BEHIND_PLANE = 2,
};

class Plane {
public:
    Plane() = default;
    Plane(const Vec3& normal, float distance) { setPlane(normal, distance); }

    // Both are divided by the normal's length so the stored normal is a unit
    // vector. A zero normal (a degenerate source) is kept as it is rather
    // than divided by zero.
    void setPlane(const Vec3& normal, float distance);

    const Vec3& getNormal() const { return _normal; }
    float getDist() const { return _distance; }
    // Signed: positive in front of the plane, negative behind it.
    float dist2Plane(const Vec3& point) const { return _normal.dot(point) - _distance; }
    // Exactly on the plane only when the signed distance is exactly 0.
    PointSide getSide(const Vec3& point) const;

private:
    Vec3 _normal{0.0f, 0.0f, 1.0f};
    float _distance = 0.0f;
};

} // namespace fw
