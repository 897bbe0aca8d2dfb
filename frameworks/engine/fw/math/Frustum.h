// A camera's view volume as six planes taken from its view-projection
// matrix, for culling boxes that cannot be seen.
#pragma once

#include "math/AABB.h"
#include "math/Mat4.h"
#include "math/Vec3.h"

namespace fw {

// A unit normal and a distance: n . p - d > 0 is in front of the plane.
class FrustumPlane {
public:
    FrustumPlane() = default;
    FrustumPlane(const Vec3& normal, float distance);

    // Positive in front, negative behind, 0 on the plane.
    float distance(const Vec3& point) const { return _normal.dot(point) - _distance; }
    const Vec3& getNormal() const { return _normal; }
    float getDistance() const { return _distance; }

private:
    Vec3 _normal{0.0f, 0.0f, 1.0f};
    float _distance = 0.0f;
};

class Frustum {
public:
    // Planes in the order left, right, bottom, top, near, far.
    void initFrustum(const Mat4& viewProjection);
    // False while never initialised.
    bool isOutOfFrustum(const AABB& box) const;
    bool isInitialized() const { return _initialized; }
    const FrustumPlane& getPlane(int i) const { return _planes[i]; }

private:
    FrustumPlane _planes[6];
    bool _clipZ = true;
    bool _initialized = false;
};

} // namespace fw
