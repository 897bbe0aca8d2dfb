// Free helpers of the engine (the fw::utils namespace).
#pragma once

#include <cstdint>

// utils::atof, which the math types' text forms share.
#include "math/NumberText.h"

namespace fw {
namespace utils {

// Wall-clock time since 1970: seconds with the microseconds as a fraction,
// and whole milliseconds.
double gettime();
int64_t getTimeInMilliseconds();

} // namespace utils
} // namespace fw
