// The host's main operation queue: work posted from any thread runs on the
// main thread when the frame driver next refreshes, as work queued on the
// device's main queue would. Sensor samples reach the engine this way, and
// work put off for a while ("in one second") waits here until it is due.
#pragma once

#include <cstddef>
#include <functional>

namespace plat {

class MainQueue {
public:
    // Thread-safe. Work posted while a drain runs waits for the next drain.
    static void post(std::function<void()> work);
    // Thread-safe. The work runs at the first drain once `seconds` have gone
    // by on the queue's clock; negative or not-a-number delays count as 0,
    // endless ones never come due. Work due at the same time runs in posting
    // order.
    static void postAfter(double seconds, std::function<void()> work);
    // Main thread: runs, in posting order, the work posted before this call,
    // then the delayed work that is due by now; answers how many ran.
    static size_t drain();
    // Work waiting, delayed work included.
    static size_t pendingCount();

    // The queue's clock in seconds, from any origin that does not move back;
    // null restores the system's steady clock. Tests step a clock of their
    // own.
    static void setTimeSource(std::function<double()> seconds);
};

} // namespace plat
