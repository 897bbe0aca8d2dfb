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

// The smallest power of two not below x (x itself when it is one); 0 for 0
// and for values above 2^31, which have none in 32 bits.
uint32_t fwNextPOT(uint32_t x);

} // namespace fw
