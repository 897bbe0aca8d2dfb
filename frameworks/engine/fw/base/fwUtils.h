// Free helpers of the engine (the fw::utils namespace).
#pragma once

#include <cstdint>

namespace fw {
namespace utils {

// Text to number that ignores digits beyond the seventh after the point, so
// the result does not depend on how long the fraction was written. Null gives
// 0; text longer than 255 characters is cut.
double atof(const char* str);

// Wall-clock time since 1970: seconds with the microseconds as a fraction,
// and whole milliseconds.
double gettime();
int64_t getTimeInMilliseconds();

} // namespace utils

// The smallest power of two not below x (x itself when it is one); 0 for 0
// and for values above 2^31, which have none in 32 bits.
uint32_t fwNextPOT(uint32_t x);

} // namespace fw
