// Seeds both sources of randomness the engine draws from: its process-wide
// engine and the C library's rand. A test that checks drawn values seeds
// both with one call and asserts what that seed gives; otherwise a test
// asserts ranges and counts.
#pragma once

#include <cstdlib>

#include "base/RandomHelper.h"

namespace fw::test {

inline void seedRandom(unsigned int seed)
{
    fw::RandomHelper::getEngine().seed(seed);
    std::srand(seed);
}

} // namespace fw::test
