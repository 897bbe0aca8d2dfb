/*
 * Keeps the process's current engine loop and runs its reset listeners. The static lookups read
 * s_loop, which install overwrites without deleting the previous loop, while the listener list
 * belongs to each loop object.
 */
#include "base/EngineLoop.h"

#include <algorithm>
#include <utility>

namespace fw {

namespace {

EngineLoop* s_loop = nullptr;

} // namespace

EngineLoop* EngineLoop::get()
{
    return s_loop;
}

Scheduler* EngineLoop::mainScheduler()
{
    return s_loop ? s_loop->getScheduler() : nullptr;
}

void EngineLoop::install(EngineLoop* loop)
{
    s_loop = loop;
}

EngineLoop::ResetListenerId EngineLoop::addResetListener(std::function<void()> listener)
{
    if (!listener) {
        return 0;
    }
    ResetListenerId id = ++_lastId;
    // After 4294967295 the counter wraps to 0, the value returned for an empty function, so it is
    // skipped and the next id is 1.
    if (id == 0) {
        id = ++_lastId;
    }
    _resetListeners.push_back({id, std::move(listener)});
    return id;
}

void EngineLoop::removeResetListener(ResetListenerId id)
{
    auto found = std::find_if(_resetListeners.begin(), _resetListeners.end(),
                              [id](const Listener& listener) { return listener.id == id; });
    if (found != _resetListeners.end()) {
        _resetListeners.erase(found);
    }
}

void EngineLoop::notifyReset()
{
    // A listener may change the list (a socket closing may let go of another):
    // run a copy, skipping those removed meanwhile.
    std::vector<Listener> listeners = _resetListeners;
    for (const Listener& listener : listeners) {
        // If listener 1 of 1, 2, 3 removes 2, the copy still holds 2 but this lookup fails, and 3
        // runs next.
        bool present = std::any_of(_resetListeners.begin(), _resetListeners.end(),
                                   [&](const Listener& l) { return l.id == listener.id; });
        if (present) {
            listener.function();
        }
    }
}

} // namespace fw
