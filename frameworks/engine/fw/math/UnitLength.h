// Shared by the vector types' normalize(): one rule for when a vector is
// left as it is.
#pragma once

#include <cmath>

#include "math/MathBase.h"

namespace fw {

// The factor that brings a vector of this squared length to unit length; 1
// where it stays as it is: already unit, or too short to have a direction.
inline float unitLengthScale(float lengthSquared)
{
    if (lengthSquared == 1.0f) {
        return 1.0f;
    }
    const float length = std::sqrt(lengthSquared);
    return length < MATH_TOLERANCE ? 1.0f : 1.0f / length;
}

} // namespace fw
