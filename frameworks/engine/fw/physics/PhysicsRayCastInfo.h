// One hit of a 2D physics ray cast: the shape hit, the segment cast, where and
// at which fraction of the segment it was hit, and the surface normal there.
#pragma once

#include "math/Vec2.h"

namespace fw {

class PhysicsShape;

struct PhysicsRayCastInfo {
    PhysicsShape* shape = nullptr;
    Vec2 start;
    Vec2 end;
    Vec2 contact;
    Vec2 normal;
    // 0 at start, 1 at end.
    float fraction = 0.0f;
    void* data = nullptr;
};

} // namespace fw
