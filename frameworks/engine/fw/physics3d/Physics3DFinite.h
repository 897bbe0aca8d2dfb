// Numbers that reach the 3D physics from scripts and nodes: a NaN or infinite
// one spreads through the solver into every body it touches, and the library
// asserts on some of them, so they stop at the engine's calls: a log line,
// and the call does nothing.
#pragma once

#include <cmath>
#include <utility>
#include <vector>

#include "base/fwLog.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec3.h"

namespace fw::physics3d_detail {

inline bool isFinite(float v)
{
    return std::isfinite(v);
}

inline bool isFinite(const Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline bool isFinite(const Quaternion& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

inline bool isFinite(const Mat4& m)
{
    for (float v : m.m) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return true;
}

// True (and logged) when any value is NaN or infinite.
template <class... T>
bool refusedNotFinite(const char* call, const T&... values)
{
    if ((isFinite(values) && ...)) {
        return false;
    }
    log("%s: a number that is not finite is refused", call);
    return true;
}

// The same for `count` points; a null array has none to check.
inline bool refusedNotFinite(const char* call, const Vec3* points, int count)
{
    for (int i = 0; points && i < count; ++i) {
        if (!isFinite(points[i])) {
            log("%s: a number that is not finite is refused", call);
            return true;
        }
    }
    return false;
}

} // namespace fw::physics3d_detail
