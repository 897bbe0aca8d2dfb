// A plane as a normal and an offset: the distance of a point is the normal's
// dot product with it plus the offset (signed when the normal has unit
// length).
#pragma once

#include "math/Vec3.h"

namespace fw {

class PAPlane {
public:
    // The plane with that normal through point.
    void redefine(const Vec3& planeNormal, const Vec3& point)
    {
        normal = planeNormal;
        d = -planeNormal.dot(point);
    }
    float getDistance(const Vec3& point) const { return normal.dot(point) + d; }

    Vec3 normal;
    float d = 0.0f;
};

} // namespace fw
