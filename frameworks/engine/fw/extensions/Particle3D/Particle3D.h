// One particle of a 3D particle system: a plain record that the system's
// pool recycles. Derived records are deleted through the virtual destructor.
#pragma once

#include <string>
#include <unordered_map>

#include "math/Quaternion.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

namespace fw {

class Particle3D {
public:
    Particle3D() = default;
    virtual ~Particle3D() = default;

    Vec3 position;
    Quaternion orientation;
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    Vec2 uvLeftBottom{0.0f, 0.0f};
    Vec2 uvRightTop{1.0f, 1.0f};
    float width = 1.0f;
    float height = 1.0f;
    float depth = 1.0f;
    // Named values that components attach to a particle.
    std::unordered_map<std::string, float> userValues;
};

} // namespace fw
