/*
 * Supplies no seeds unless a strong definition of fuzzSeeds is linked.
 */
#include "FuzzSeeds.h"

namespace fw::test {
__attribute__((weak)) std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    return {};
}
} // namespace fw::test
