/*
 * Stores planes with their normal scaled to unit length and classifies points by the sign of their
 * distance.
 */
#include "math/Plane.h"

namespace fw {

void Plane::setPlane(const Vec3& normal, float distance)
{
    const float length = normal.length();
    const float inv = length > 0.0f ? 1.0f / length : 1.0f;
    // Normal (0, 0, 2) with distance 6 becomes (0, 0, 1) with 3, the same plane.
    _normal = normal * inv;
    _distance = distance * inv;
}

PointSide Plane::getSide(const Vec3& point) const
{
    const float d = dist2Plane(point);
    if (d > 0.0f) {
        return PointSide::FRONT_OF_PLANE;
    }
    if (d < 0.0f) {
        return PointSide::BEHIND_PLANE;
    }
    return PointSide::ON_PLANE;
}

} // namespace fw
