// Numbers from scripts and files as integers. A C++ cast of a floating-point
// value that is NaN or outside the integer's range is undefined (and gives
// INT_MIN for 1e30 on this hardware), so such conversions go through here;
// so do wide integers read from text (strtol, strtoll) that need to fit a
// narrower one. One behaviour for both: saturate at the limits, NaN gives 0.
#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

namespace fw {

// Truncated toward zero and clamped to the integer's range; NaN gives 0.
template <class Int>
Int saturatingCast(double value)
{
    static_assert(std::is_integral<Int>::value, "an integer type");
    if (std::isnan(value)) {
        return 0;
    }
    // Both bounds are powers of two (or zero), exact as doubles.
    const double lowest = static_cast<double>(std::numeric_limits<Int>::min());
    const double pastMax = std::ldexp(1.0, std::numeric_limits<Int>::digits);
    if (value <= lowest) {
        return std::numeric_limits<Int>::min();
    }
    if (value >= pastMax) {
        return std::numeric_limits<Int>::max();
    }
    return static_cast<Int>(value);
}

// A wider integer (as strtol and strtoll give) clamped to the target's range.
template <class Int, class Wide, class = std::enable_if_t<std::is_integral<Wide>::value>>
Int saturatingCast(Wide value)
{
    static_assert(std::is_integral<Int>::value, "an integer type");
    static_assert(std::is_signed<Int>::value == std::is_signed<Wide>::value && sizeof(Wide) >= sizeof(Int),
                  "a wider integer of the same signedness");
    if (value < static_cast<Wide>(std::numeric_limits<Int>::min())) {
        return std::numeric_limits<Int>::min();
    }
    if (value > static_cast<Wide>(std::numeric_limits<Int>::max())) {
        return std::numeric_limits<Int>::max();
    }
    return static_cast<Int>(value);
}

} // namespace fw
