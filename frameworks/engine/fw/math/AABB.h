// An axis-aligned box given by its minimum and maximum corners: the bounds
// that cameras test against their view frustum.
#pragma once

#include "math/Vec3.h"

namespace fw {

class AABB {
public:
    AABB() = default;
    AABB(const Vec3& min, const Vec3& max) : _min(min), _max(max) {}

    Vec3 _min;
    Vec3 _max;
};

} // namespace fw
