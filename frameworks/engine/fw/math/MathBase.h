// Numbers shared by the geometry types: when a length counts as zero, how
// close two points or sizes must be to compare equal, and angle conversion.
#pragma once

#include <cstdint>
#include <string>

namespace fw {

// A length or determinant below this counts as zero.
constexpr float MATH_TOLERANCE = 2e-37f;
// Near-one and near-zero tests of quaternions and angles.
constexpr float MATH_EPSILON = 0.000001f;
// Fuzzy equality of points and sizes.
constexpr float MATH_FLOAT_EPSILON = 1.1920929e-07f;
constexpr float MATH_DEG_TO_RAD = 0.0174532925f;
constexpr float MATH_PIOVER2 = 1.57079632679f;

// What container searches answer when nothing is found.
constexpr int64_t INVALID_INDEX = -1;
// Returned by reference where "no text" has to outlive the call.
extern const std::string EMPTY_STRING;

} // namespace fw
