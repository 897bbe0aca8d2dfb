// Text to number as the engine reads it everywhere (values, property lists,
// geometry strings), kept with the math types so they need nothing above.
#pragma once

namespace fw {
namespace utils {

// Text to number that ignores digits beyond the seventh after the point, so
// the result does not depend on how long the fraction was written. Null gives
// 0; text longer than 255 characters is cut.
double atof(const char* str);

} // namespace utils
} // namespace fw
