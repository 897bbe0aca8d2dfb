/*
 * Forwards each call to MainLoop and keeps no queue of its own, so both share one backlog.
 */
#include "plat/MainQueue.h"

#include <utility>

#include "plat/MainLoop.h"

namespace plat {

void MainQueue::post(std::function<void()> work)
{
    MainLoop::post(std::move(work));
}

size_t MainQueue::drain()
{
    return MainLoop::runOnce();
}

size_t MainQueue::pendingCount()
{
    return MainLoop::pendingCount();
}

} // namespace plat
