#include "math/Frustum.h"

namespace fw {

void Frustum::initFrustum(const Mat4& vp)
{
    const float* m = vp.m;
    // Each plane's normal is negated so that "in front" means outside.
    auto plane = [](float a, float b, float c, float d) { return Plane(Vec3(-a, -b, -c), d); };
    _planes[0] = plane(m[3] + m[0], m[7] + m[4], m[11] + m[8], m[15] + m[12]);
    _planes[1] = plane(m[3] - m[0], m[7] - m[4], m[11] - m[8], m[15] - m[12]);
    _planes[2] = plane(m[3] + m[1], m[7] + m[5], m[11] + m[9], m[15] + m[13]);
    _planes[3] = plane(m[3] - m[1], m[7] - m[5], m[11] - m[9], m[15] - m[13]);
    _planes[4] = plane(m[3] + m[2], m[7] + m[6], m[11] + m[10], m[15] + m[14]);
    _planes[5] = plane(m[3] - m[2], m[7] - m[6], m[11] - m[10], m[15] - m[14]);
    _initialized = true;
}

bool Frustum::isOutOfFrustum(const AABB& box) const
{
    if (!_initialized) {
        return false;
    }
    const int planes = _clipZ ? 6 : 4;
    for (int i = 0; i < planes; ++i) {
        const Vec3& n = _planes[i].getNormal();
        // The corner reaching furthest behind the plane: if even it is in
        // front, the whole box is.
        const Vec3 corner(n.x < 0.0f ? box._max.x : box._min.x, n.y < 0.0f ? box._max.y : box._min.y,
                          n.z < 0.0f ? box._max.z : box._min.z);
        if (_planes[i].dist2Plane(corner) > 0.0f) {
            return true;
        }
    }
    return false;
}

} // namespace fw
