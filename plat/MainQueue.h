// The engine's name for the main loop's queue: work posted from any thread
// runs on the main thread when the frame driver next turns the loop, as work
// queued on the device's main queue would. Sensor samples reach the engine
// this way; the publisher SDK posts to the same loop, and work put off for a
// while ("in one second") waits there as a timer (plat/MainLoop.h).
#pragma once

#include <cstddef>
#include <functional>

namespace plat {

class MainQueue {
public:
    // Thread-safe. Work posted while a drain runs waits for the next drain.
    static void post(std::function<void()> work);
    // Main thread: one turn of the main loop: the work posted before this
    // call, in posting order, then the timers due. Answers how many ran.
    static size_t drain();
    static size_t pendingCount();
};

} // namespace plat
