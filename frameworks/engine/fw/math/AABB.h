// An axis-aligned box given by its minimum and maximum corners: the bounds of
// meshes and models, and what cameras test against their view frustum.
#pragma once

#include "math/Vec3.h"

namespace fw {

class Mat4;

class AABB {
public:
    // The empty box: min above max on every axis, so that merging or growing
    // by a point takes the other operand as it is.
    static constexpr float kEmptyBound = 99999.0f;

    AABB() { reset(); }
    AABB(const Vec3& min, const Vec3& max) : _min(min), _max(max) {}

    void set(const Vec3& min, const Vec3& max)
    {
        _min = min;
        _max = max;
    }
    void reset();
    bool isEmpty() const { return _min.x > _max.x || _min.y > _max.y || _min.z > _max.z; }

    Vec3 getCenter() const { return (_min + _max) * 0.5f; }
    // The eight corners, in the order both box types share: 0 (-x +y +z),
    // 1 (-x -y +z), 2 (+x -y +z), 3 (+x +y +z), 4 (+x +y -z), 5 (+x -y -z),
    // 6 (-x -y -z), 7 (-x +y -z).
    void getCorners(Vec3* dst) const;

    // Bounds included.
    bool containPoint(const Vec3& point) const;
    // Boxes that only touch intersect.
    bool intersects(const AABB& other) const;

    void merge(const AABB& other);
    // Grows the box to hold each of `count` points; nothing when count <= 0.
    void updateMinMax(const Vec3* points, int count);
    // The box around the eight corners moved as points by `m`. The empty box
    // is transformed through its sentinel corners like any other box.
    void transform(const Mat4& m);

    Vec3 _min;
    Vec3 _max;
};

} // namespace fw
