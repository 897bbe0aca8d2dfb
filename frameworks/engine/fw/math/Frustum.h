// A camera's view volume as six planes taken from its view-projection
// matrix, for culling boxes that cannot be seen.
#pragma once

#include "math/AABB.h"
#include "math/Mat4.h"
#include "math/Plane.h"
#include "math/Vec3.h"

namespace fw {

class Frustum {
public:
    // Planes in the order left, right, bottom, top, near, far.
    void initFrustum(const Mat4& viewProjection);
    // False while never initialised.
    bool isOutOfFrustum(const AABB& box) const;
    bool isInitialized() const { return _initialized; }
    const Plane& getPlane(int i) const { return _planes[i]; }

private:
    Plane _planes[6];
    bool _clipZ = true;
    bool _initialized = false;
};

} // namespace fw
