// How the threshold observers compare a value with their threshold, and the
// reader of the operator words scripts write.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace fw {

enum class ComparisonOperator : int32_t {
    LESS_THAN = 0,
    EQUALS = 1,
    GREATER_THAN = 2,
};

// "less_than", "equals" or "greater_than"; false, leaving op as it was, for
// any other word.
inline bool readComparisonOperator(const std::string& word, ComparisonOperator* op)
{
    if (word == "less_than") {
        *op = ComparisonOperator::LESS_THAN;
    } else if (word == "equals") {
        *op = ComparisonOperator::EQUALS;
    } else if (word == "greater_than") {
        *op = ComparisonOperator::GREATER_THAN;
    } else {
        return false;
    }
    return true;
}

// Within 1 % of the larger magnitude; the tolerance is the single-precision
// 0.01 widened, as saved effects were tuned against it.
inline bool almostEquals(float a, float b)
{
    const double tolerance = static_cast<double>(0.01f);
    const double da = a;
    const double db = b;
    return std::fabs(da - db) <= std::fmax(std::fabs(da), std::fabs(db)) * tolerance;
}

// value op threshold; EQUALS is the almost-equal test when tolerant.
inline bool compareWith(float value, ComparisonOperator op, float threshold, bool tolerant)
{
    switch (op) {
    case ComparisonOperator::LESS_THAN:
        return value < threshold;
    case ComparisonOperator::GREATER_THAN:
        return value > threshold;
    case ComparisonOperator::EQUALS:
        return tolerant ? almostEquals(value, threshold) : value == threshold;
    }
    return false;
}

} // namespace fw
