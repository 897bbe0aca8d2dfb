// Counts the C library's fstat and fread calls made by the engine (the test
// program is linked with --wrap for them and for the allocator), can make
// fread come up short, and keeps the largest block the engine asked for.
#pragma once

#include <cstddef>

namespace fwtest {

class FileCallCounts {
public:
    static void reset();
    static int fstats();
    static int freads();
    // Every fread returns at most this many items; 0 lifts the limit.
    static void limitRead(unsigned long items);
    // The largest malloc, calloc or realloc size since the last reset.
    static size_t largestAllocation();
};

} // namespace fwtest
