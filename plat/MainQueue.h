// The host's main operation queue: work posted from any thread runs on the
// main thread when the frame driver next refreshes, as work queued on the
// device's main queue would. Sensor samples reach the engine this way.
#pragma once

#include <cstddef>
#include <functional>

namespace plat {

class MainQueue {
public:
    // Thread-safe. Work posted while a drain runs waits for the next drain.
    static void post(std::function<void()> work);
    // Main thread: runs, in posting order, the work posted before this call;
    // answers how many ran.
    static size_t drain();
    static size_t pendingCount();
};

} // namespace plat
