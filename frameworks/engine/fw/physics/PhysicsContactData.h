// The contact points of two touching 2D physics shapes and the contact normal,
// in world coordinates.
#pragma once

#include "math/Vec2.h"

namespace fw {

struct PhysicsContactData {
    static constexpr int POINT_MAX = 4;

    Vec2 points[POINT_MAX];
    // As the collision library reports it; only the first POINT_MAX points are
    // stored, so readers must not go past that.
    int count = 0;
    // (0, 0) when there are no points.
    Vec2 normal;
};

} // namespace fw
