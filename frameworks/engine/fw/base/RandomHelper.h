// The process-wide random engine, seeded once from the system's entropy.
#pragma once

#include <random>

namespace fw {

class RandomHelper {
public:
    // One MT19937 for the whole process, seeded on first use. Its state is
    // shared: callers on several threads bring their own locking.
    static std::mt19937& getEngine();
};

} // namespace fw
