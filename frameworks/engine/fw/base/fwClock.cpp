/*
 * Keeps one process-wide clock pointer that starts at the built-in clock and is never null,
 * whatever callers pass.
 */
#include "base/fwClock.h"

namespace fw {

namespace {
class SteadyClock : public Clock {
public:
    TimePoint now() override { return std::chrono::steady_clock::now(); }
};

SteadyClock s_steadyClock;
Clock* s_clock = &s_steadyClock;
} // namespace

Clock* getEngineClock()
{
    return s_clock;
}

void setEngineClock(Clock* clock)
{
    s_clock = clock ? clock : &s_steadyClock;
}

} // namespace fw
