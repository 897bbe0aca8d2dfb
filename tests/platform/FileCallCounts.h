// Counts the C library's fstat and fread calls made by the engine (the test
// program is linked with --wrap for both), and can make fread come up short.
#pragma once

namespace fwtest {

class FileCallCounts {
public:
    static void reset();
    static int fstats();
    static int freads();
    // Every fread returns at most this many items; 0 lifts the limit.
    static void limitRead(unsigned long items);
};

} // namespace fwtest
