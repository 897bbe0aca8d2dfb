// Numbers that reach a physics library from scripts and nodes: a NaN or
// infinite one spreads through the solver into every body it touches, and the
// libraries assert on some of them, so they stop at the engine's calls: a log
// line, and the call does nothing. A module adds isFinite overloads for its
// own kinds in namespace fw, where the check below finds them.
#pragma once

#include <cmath>
#include <type_traits>

#include "base/fwLog.h"
#include "math/Geometry.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec2.h"
#include "math/Vec3.h"

namespace fw::finite_arguments {

template <class T, std::enable_if_t<std::is_arithmetic_v<T>, int> = 0>
bool isFinite(T v)
{
    return std::isfinite(v);
}

inline bool isFinite(const Vec2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

inline bool isFinite(const Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline bool isFinite(const Quaternion& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

inline bool isFinite(const Size& s)
{
    return std::isfinite(s.width) && std::isfinite(s.height);
}

inline bool isFinite(const Rect& r)
{
    return isFinite(r.origin) && isFinite(r.size);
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

inline void logNotFinite(const char* call)
{
    log("%s: a number that is not finite is refused", call);
}

// True (and logged) when any value is NaN or infinite.
template <class... T>
bool refusedNotFinite(const char* call, const T&... values)
{
    if ((isFinite(values) && ...)) {
        return false;
    }
    logNotFinite(call);
    return true;
}

} // namespace fw::finite_arguments
