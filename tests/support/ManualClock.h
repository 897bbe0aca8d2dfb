// A clock that moves only when the test says so.
#pragma once

#include "base/fwClock.h"

namespace fw::test {

class ManualClock : public Clock {
public:
    TimePoint now() override { return _now; }
    void advance(double seconds)
    {
        _now += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    }

    // Installs itself as the engine clock for the lifetime of the object.
    struct Installed;

private:
    TimePoint _now{};
};

struct ManualClock::Installed {
    ManualClock clock;
    Installed() { setEngineClock(&clock); }
    ~Installed() { setEngineClock(nullptr); }
};

} // namespace fw::test
