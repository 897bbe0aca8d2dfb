// Counts the program's own heap allocations while a check runs: the test
// program links CountingAllocator.cpp, which replaces operator new and
// delete. Set g_allocations to 0 and g_counting to true around the code
// under check.
#pragma once

#include <atomic>

namespace fw::test {
extern std::atomic<bool> g_counting;
extern std::atomic<long> g_allocations;
} // namespace fw::test
