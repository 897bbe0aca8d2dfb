// Numbers as integers: floating-point values and wide integers read from text
// saturate at the target's limits, and NaN gives 0.
#include "base/NumberCast.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>

namespace fw::test {
namespace {

// The fraction is dropped toward zero, so -2.9 gives -2 and not -3. 2147483647.5 is half above
// INT_MAX and stays at INT_MAX.
TEST(NumberCastTest, FloatsTruncateSaturateAndNaNGivesZero)
{
    struct Case {
        double value;
        int expected;
    } cases[] = {{2.9, 2},
                 {-2.9, -2},
                 {1e30, INT_MAX},
                 {-1e30, INT_MIN},
                 {INFINITY, INT_MAX},
                 {-INFINITY, INT_MIN},
                 {NAN, 0},
                 {2147483647.5, INT_MAX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(saturatingCast<int>(c.value), c.expected);
    }
    EXPECT_EQ(saturatingCast<uint8_t>(300.0), 255);
    // Clamping gives 0 here, where wrapping around would give 255.
    EXPECT_EQ(saturatingCast<uint8_t>(-1.0), 0);
}

TEST(NumberCastTest, WideIntegersSaturateAtTheNarrowOnesLimits)
{
    // The last case widens INT_MAX before adding 1, because the same sum in int would overflow,
    // which is undefined.
    struct Case {
        long long value;
        int expected;
    } cases[] = {{42, 42},
                 {-42, -42},
                 {INT_MAX, INT_MAX},
                 {INT_MIN, INT_MIN},
                 {LLONG_MAX, INT_MAX},
                 {LLONG_MIN, INT_MIN},
                 {static_cast<long long>(INT_MAX) + 1, INT_MAX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(saturatingCast<int>(c.value), c.expected);
    }
    // 100000 is above 32767; keeping just its low 16 bits would give -31072 instead.
    EXPECT_EQ(saturatingCast<int16_t>(100000L), INT16_MAX);
}

} // namespace
} // namespace fw::test
