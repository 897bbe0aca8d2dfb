// A ray for picking: an origin and a unit direction.
#pragma once

#include "math/Vec3.h"

namespace fw {

class AABB;
class Mat4;
class OBB;

class Ray {
public:
    Ray() = default;
    // The direction is normalised.
    Ray(const Vec3& origin, const Vec3& direction);

    void set(const Vec3& origin, const Vec3& direction);
    // The origin moves as a point, the direction as a vector (then
    // normalised).
    void transform(const Mat4& m);

    // Whether the ray enters the box through one of its faces; `distance`
    // (when given) receives how far along the ray the nearest such face is,
    // 0 on a miss and 0 when the origin is already inside the box.
    bool intersects(const AABB& box, float* distance = nullptr) const;
    bool intersects(const OBB& box, float* distance = nullptr) const;

    Vec3 _origin;
    Vec3 _direction{0.0f, 0.0f, 1.0f};
};

} // namespace fw
