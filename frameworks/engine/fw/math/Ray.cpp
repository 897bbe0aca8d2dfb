#include "math/Ray.h"

#include "math/AABB.h"
#include "math/Mat4.h"
#include "math/OBB.h"

namespace fw {

Ray::Ray(const Vec3& origin, const Vec3& direction)
{
    set(origin, direction);
}

void Ray::set(const Vec3& origin, const Vec3& direction)
{
    _origin = origin;
    _direction = direction;
    _direction.normalize();
}

void Ray::transform(const Mat4& m)
{
    m.transformPoint(&_origin);
    m.transformVector(&_direction);
    _direction.normalize();
}

namespace {

// The face of `box` at `plane` on axis `a` (0 x, 1 y, 2 z): the ray's
// parameter where it meets that face, when the hit point lies within the
// box on the other two axes.
bool faceHit(const Vec3& origin, const Vec3& dir, const AABB& box, int a, float plane, float* t)
{
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {dir.x, dir.y, dir.z};
    const float lo[3] = {box._min.x, box._min.y, box._min.z};
    const float hi[3] = {box._max.x, box._max.y, box._max.z};
    const float at = (plane - o[a]) / d[a];
    if (!(at >= 0.0f)) {
        return false;
    }
    for (int b = 0; b < 3; ++b) {
        if (b == a) {
            continue;
        }
        const float p = o[b] + d[b] * at;
        if (p < lo[b] || p > hi[b]) {
            return false;
        }
    }
    *t = at;
    return true;
}

} // namespace

bool Ray::intersects(const AABB& box, float* distance) const
{
    const Vec3& lo = box._min;
    const Vec3& hi = box._max;
    const Vec3& o = _origin;
    if (o.x > lo.x && o.x < hi.x && o.y > lo.y && o.y < hi.y && o.z > lo.z && o.z < hi.z) {
        if (distance) {
            *distance = 0.0f;
        }
        return true;
    }

    const float origin[3] = {o.x, o.y, o.z};
    const float dir[3] = {_direction.x, _direction.y, _direction.z};
    const float mins[3] = {lo.x, lo.y, lo.z};
    const float maxs[3] = {hi.x, hi.y, hi.z};
    bool hit = false;
    float nearest = 0.0f;
    for (int a = 0; a < 3; ++a) {
        float t = 0.0f;
        if (origin[a] <= mins[a] && dir[a] > 0.0f && faceHit(o, _direction, box, a, mins[a], &t) &&
            (!hit || t < nearest)) {
            hit = true;
            nearest = t;
        }
        if (origin[a] >= maxs[a] && dir[a] < 0.0f && faceHit(o, _direction, box, a, maxs[a], &t) &&
            (!hit || t < nearest)) {
            hit = true;
            nearest = t;
        }
    }
    if (distance) {
        *distance = nearest;
    }
    return hit;
}

bool Ray::intersects(const OBB& box, float* distance) const
{
    // In the box's own frame the box is axis-aligned around the origin.
    // Its columns are the box's axes and centre.
    Mat4 frame = Mat4::IDENTITY;
    const Vec3* const columns[4] = {&box._xAxis, &box._yAxis, &box._zAxis, &box._center};
    for (int c = 0; c < 4; ++c) {
        frame.m[c * 4 + 0] = columns[c]->x;
        frame.m[c * 4 + 1] = columns[c]->y;
        frame.m[c * 4 + 2] = columns[c]->z;
    }

    Ray local(*this);
    local.transform(frame.getInversed());
    return local.intersects(AABB(-box._extents, box._extents), distance);
}

} // namespace fw
