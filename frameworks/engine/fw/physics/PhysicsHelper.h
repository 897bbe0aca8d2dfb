// Conversions between the engine's vectors and the simulation's, shared by
// the physics sources (not for engine users: it pulls in the library's
// headers).
#pragma once

#include <chipmunk/chipmunk.h>

#include <cmath>

#include "base/FiniteArguments.h"
#include "math/Geometry.h"
#include "math/Vec2.h"
#include "physics/PhysicsMaterial.h"

namespace fw {

// Found by the shared finite check for the arguments that carry a material.
inline bool isFinite(const PhysicsMaterial& m)
{
    return std::isfinite(m.density) && std::isfinite(m.restitution) && std::isfinite(m.friction);
}

} // namespace fw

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

// The one observer of a class that is told of each of its objects just
// before it is deleted (see PhysicsJoint::setDeleteObserver).
template <class T>
struct DeleteObserverSlot {
    static inline void (*observer)(T*) = nullptr;

    static void notify(T* object)
    {
        if (observer) {
            observer(object);
        }
    }
};

using finite_arguments::isFinite;
using finite_arguments::refusedNotFinite;

inline bool pointsFinite(const Vec2* points, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!isFinite(points[i])) {
            return false;
        }
    }
    return true;
}

} // namespace fw::physics_detail
