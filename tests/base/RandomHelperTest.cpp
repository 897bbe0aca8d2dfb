/*
 * Checks that a second thread gets the same random engine as the main thread, compared by address,
 * and that eight draws are not all equal.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "base/RandomHelper.h"

TEST(RandomHelperTest, OneSharedEngine)
{
    std::mt19937* fromThread = nullptr;
    std::thread t([&] { fromThread = &fw::RandomHelper::getEngine(); });
    t.join();
    EXPECT_EQ(fromThread, &fw::RandomHelper::getEngine());

    std::set<uint32_t> draws;
    for (int i = 0; i < 8; ++i) {
        draws.insert(fw::RandomHelper::getEngine()());
    }
    EXPECT_GT(draws.size(), 1u);
}
