// A collision shape attached to a 2D physics body. Engine code and scripts hold
// shapes by pointer (ray-cast results, contacts); the physics world makes them.
#pragma once

#include "base/Ref.h"

namespace fw {

class PhysicsShape : public Ref {
public:
    ~PhysicsShape() override = default;

protected:
    PhysicsShape() = default;
};

} // namespace fw
