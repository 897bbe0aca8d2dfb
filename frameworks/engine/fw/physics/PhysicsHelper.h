// Conversions between the engine's vectors and the simulation's, shared by
// the physics sources (not for engine users: it pulls in the library's
// headers).
#pragma once

#include <chipmunk/chipmunk.h>

#include <cmath>

#include "base/fwLog.h"
#include "math/Geometry.h"
#include "math/Vec2.h"
#include "physics/PhysicsMaterial.h"

namespace fw::physics_detail {

inline cpVect toCp(const Vec2& v)
{
    return cpv(v.x, v.y);
}

inline Vec2 toVec2(const cpVect& v)
{
    return Vec2(static_cast<float>(v.x), static_cast<float>(v.y));
}

// The filter that lets everything through: no group, all categories and masks.
inline cpShapeFilter allPassFilter(cpGroup group = CP_NO_GROUP)
{
    return cpShapeFilterNew(group, CP_ALL_CATEGORIES, CP_ALL_CATEGORIES);
}

// The library's assertions (on in the system's build) end the process on a
// NaN or infinite number, so such numbers from scripts and nodes stop at the
// engine's calls: a log line, and the call does nothing.
inline bool isFinite(double v)
{
    return std::isfinite(v);
}

inline bool isFinite(const Vec2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

inline bool isFinite(const Size& s)
{
    return std::isfinite(s.width) && std::isfinite(s.height);
}

inline bool isFinite(const Rect& r)
{
    return isFinite(r.origin) && isFinite(r.size);
}

inline bool isFinite(const PhysicsMaterial& m)
{
    return std::isfinite(m.density) && std::isfinite(m.restitution) && std::isfinite(m.friction);
}

inline bool pointsFinite(const Vec2* points, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!isFinite(points[i])) {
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

} // namespace fw::physics_detail
