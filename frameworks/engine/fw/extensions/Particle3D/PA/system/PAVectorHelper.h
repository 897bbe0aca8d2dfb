// Direction helpers the emitters scatter particles with.
#pragma once

#include "math/Vec3.h"

namespace fw {

// A unit vector at right angles to v (v must not be zero).
Vec3 anyPerpendicular(const Vec3& v);
// direction turned by angle (radians) about an axis at right angles to it,
// itself turned by a random amount about direction; a zero up picks the
// axis with anyPerpendicular. Draws from the C library's rand.
Vec3 randomlyDeviated(const Vec3& direction, float angle, const Vec3& up);

} // namespace fw
