// A fuzz target may define fw::test::fuzzSeeds() to give the replay driver
// inputs made by code (valid files written by our own writers). A weak default
// gives none.
#pragma once

#include <cstdint>
#include <vector>

namespace fw::test {
std::vector<std::vector<uint8_t>> fuzzSeeds();
}
