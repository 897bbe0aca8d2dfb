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

// The simulation divides by a body's mass and moment and aborts the process on
// a negative one; a zero one gives infinite speeds. True (and logged) when any
// value is zero, negative or NaN.
template <class... T>
bool refusedNotPositive(const char* call, T... values)
{
    if (((values > 0.0f) && ...)) {
        return false;
    }
    log("%s: a mass or moment that is not positive is refused", call);
    return true;
}

// A shape's share of its body's mass or moment may be zero (a shape of density
// 0 adds nothing), never negative. True (and logged) when it is.
inline bool refusedNegative(const char* call, float value)
{
    if (!(value < 0.0f)) {
        return false;
    }
    log("%s: a negative mass, moment or density is refused", call);
    return true;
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

} // namespace fw::physics_detail
