// The engine's source of monotonic time. The director measures frame times
// through it, so tests can swap in a clock they advance by hand.
#pragma once

#include <chrono>

namespace fw {

class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~Clock() = default;
    virtual TimePoint now() = 0;
};

// The installed clock; the steady system clock unless a test installed another.
Clock* getEngineClock();
// Null restores the system clock. The caller keeps ownership.
void setEngineClock(Clock* clock);

} // namespace fw
