#include "extensions/Particle3D/PA/system/PAHermiteSpline.h"

#include <algorithm>

#include "math/Vec4.h"

namespace fw {

PAHermiteSpline::PAHermiteSpline()
{
    static constexpr float kBasis[16] = {2, -2, 1, 1, -3, 3, -2, -1, 0, 0, 1, 0, 1, 0, 0, 0};
    for (int i = 0; i < 16; ++i) {
        _basis.m[i] = kBasis[i];
    }
}

void PAHermiteSpline::addPoint(const Vec3& p)
{
    _points.push_back(p);
    if (_autoTangents) {
        recalculateTangents();
    }
}

void PAHermiteSpline::clear()
{
    _points.clear();
    _tangents.clear();
}

Vec3 PAHermiteSpline::interpolate(float t) const
{
    const size_t n = _points.size();
    if (n == 0) {
        return Vec3();
    }
    const float pos = static_cast<float>(n - 1) * t;
    // Below 0, and a position that is no number, start at the first point;
    // past the end, the last segment is the one to use.
    unsigned int index = pos > 0.0f ? static_cast<unsigned int>(std::min(pos, static_cast<float>(n - 1))) : 0;
    const float local = pos == pos ? pos - static_cast<float>(index) : 0.0f;
    return interpolateSegment(index, local);
}

Vec3 PAHermiteSpline::interpolateSegment(unsigned int index, float t) const
{
    if (index + 1 >= _points.size() || t == 0.0f) {
        return _points[index];
    }
    if (t == 1.0f) {
        return _points[index + 1];
    }
    const Vec3* columns[4] = {&_points[index], &_points[index + 1], &_tangents[index], &_tangents[index + 1]};
    Mat4 geometry;
    for (int c = 0; c < 4; ++c) {
        geometry.m[c * 4 + 0] = columns[c]->x;
        geometry.m[c * 4 + 1] = columns[c]->y;
        geometry.m[c * 4 + 2] = columns[c]->z;
        geometry.m[c * 4 + 3] = 1.0f;
    }
    const Mat4 curve = geometry * _basis;
    Vec4 powers(t * t * t, t * t, t, 1.0f);
    Vec4 result;
    curve.transformVector(powers, &result);
    return Vec3(result.x, result.y, result.z);
}

void PAHermiteSpline::recalculateTangents()
{
    const size_t n = _points.size();
    if (n < 2) {
        return;
    }
    const std::vector<Vec3>& p = _points;
    const bool closed = p[0] == p[n - 1];
    _tangents.resize(n);
    _tangents[0] = closed ? 0.5f * (p[1] - p[n - 2]) : 0.5f * (p[1] - p[0]);
    for (size_t i = 1; i + 1 < n; ++i) {
        _tangents[i] = 0.5f * (p[i + 1] - p[i - 1]);
    }
    _tangents[n - 1] = closed ? _tangents[0] : 0.5f * (p[n - 1] - p[n - 2]);
}

} // namespace fw
