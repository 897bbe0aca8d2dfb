/*
 * Checks that one seed fixes both random sources at once, by comparing runs drawn after the seeds
 * 42, 7 and 42 again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "RandomSeed.h"

namespace {

// What the particle components draw: rand scaled to 0..1 and the engine.
std::vector<double> draws()
{
    std::vector<double> values;
    for (int i = 0; i < 4; ++i) {
        // Each round takes one value from either source, so a source left unseeded would spoil the
        // comparison.
        values.push_back(std::rand() / 2147483648.0);
        values.push_back(static_cast<double>(fw::RandomHelper::getEngine()()));
    }
    return values;
}

TEST(RandomSeed, OneSeedRepeatsBothSources)
{
    fw::test::seedRandom(42);
    const std::vector<double> first = draws();
    fw::test::seedRandom(7);
    const std::vector<double> other = draws();
    fw::test::seedRandom(42);
    EXPECT_EQ(draws(), first);
    EXPECT_NE(other, first);
}

} // namespace
