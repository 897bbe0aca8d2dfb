// The director's scheduler stands in for the main thread's frame loop: the
// network clients' answers arrive through it.
#pragma once

#include <chrono>
#include <thread>

#include "2d/core/Director.h"
#include "base/Scheduler.h"

namespace fw::network::test {

// One main-thread frame of the scheduler.
inline void frame()
{
    Director::getInstance()->getScheduler()->update(0.0f);
}

// Runs frames until done() holds; false when the limit passed first.
template <class Pred>
bool pumpUntil(Pred done, std::chrono::seconds limit = std::chrono::seconds(30))
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Waits until done() holds without running a frame, for what the workers do
// on their own; false when the limit passed first.
template <class Pred>
bool waitUntil(Pred done, std::chrono::seconds limit = std::chrono::seconds(30))
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace fw::network::test
