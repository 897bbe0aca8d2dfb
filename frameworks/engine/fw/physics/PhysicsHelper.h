// Conversions between the engine's vectors and the simulation's, shared by
// the physics sources (not for engine users: it pulls in the library's
// headers).
#pragma once

#include <chipmunk/chipmunk.h>

#include "math/Vec2.h"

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

} // namespace fw::physics_detail
