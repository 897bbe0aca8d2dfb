/*
 * Keeps a box as two corners and grows it by component-wise minimum and maximum. reset gives the
 * inverted empty box, from which updateMinMax and merge build up bounds, and transform combines
 * these steps to box the moved corners again.
 */
#include "math/AABB.h"

#include <algorithm>

#include "math/Mat4.h"

namespace fw {

void AABB::reset()
{
    _min.set(kEmptyBound, kEmptyBound, kEmptyBound);
    _max.set(-kEmptyBound, -kEmptyBound, -kEmptyBound);
}

void AABB::getCorners(Vec3* dst) const
{
    dst[0].set(_min.x, _max.y, _max.z);
    dst[1].set(_min.x, _min.y, _max.z);
    dst[2].set(_max.x, _min.y, _max.z);
    dst[3].set(_max.x, _max.y, _max.z);
    dst[4].set(_max.x, _max.y, _min.z);
    dst[5].set(_max.x, _min.y, _min.z);
    dst[6].set(_min.x, _min.y, _min.z);
    dst[7].set(_min.x, _max.y, _min.z);
}

bool AABB::containPoint(const Vec3& p) const
{
    return p.x >= _min.x && p.x <= _max.x && p.y >= _min.y && p.y <= _max.y && p.z >= _min.z && p.z <= _max.z;
}

namespace {

// Two ranges overlap when either one's start lies within the other: 0 to 2 and 2 to 5 meet at 2,
// and 3 to 4 inside 0 to 10 is found by the second test.
bool overlaps(float minA, float maxA, float minB, float maxB)
{
    return (minA >= minB && minA <= maxB) || (minB >= minA && minB <= maxA);
}

} // namespace

bool AABB::intersects(const AABB& o) const
{
    return overlaps(_min.x, _max.x, o._min.x, o._max.x) && overlaps(_min.y, _max.y, o._min.y, o._max.y) &&
           overlaps(_min.z, _max.z, o._min.z, o._max.z);
}

void AABB::merge(const AABB& o)
{
    _min.set(std::min(_min.x, o._min.x), std::min(_min.y, o._min.y), std::min(_min.z, o._min.z));
    _max.set(std::max(_max.x, o._max.x), std::max(_max.y, o._max.y), std::max(_max.z, o._max.z));
}

void AABB::updateMinMax(const Vec3* points, int count)
{
    if (!points) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        const Vec3& p = points[i];
        _min.set(std::min(_min.x, p.x), std::min(_min.y, p.y), std::min(_min.z, p.z));
        _max.set(std::max(_max.x, p.x), std::max(_max.y, p.y), std::max(_max.z, p.z));
    }
}

void AABB::transform(const Mat4& m)
{
    Vec3 corners[8];
    getCorners(corners);
    for (Vec3& c : corners) {
        m.transformPoint(&c);
    }
    // The corners are already copied out; without the reset the old bounds would stay part of the
    // result.
    reset();
    updateMinMax(corners, 8);
}

} // namespace fw
