#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace fw {

class Scheduler;

// What the modules that sit below the scene graph (network, audio) need of the
// running engine: its main-thread scheduler, pausing, and word of a reset.
// The director installs the one implementation; a program without a director
// has none, and those modules then have no main thread to deliver to.
class EngineLoop {
public:
    using ResetListenerId = uint32_t;

    virtual ~EngineLoop() = default;

    // The main thread's scheduler (making the engine's director when needed).
    virtual Scheduler* getScheduler() = 0;
    virtual bool isPaused() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;

    // Main thread only. The listener runs when the engine resets, before its
    // scenes and schedules are dropped; the id (never 0) removes it. Removing
    // an unknown id, or one already removed, does nothing.
    ResetListenerId addResetListener(std::function<void()> listener);
    void removeResetListener(ResetListenerId id);

    // The installed loop, or null when the program has none.
    static EngineLoop* get();
    // The installed loop's scheduler, or null.
    static Scheduler* mainScheduler();
    static void install(EngineLoop* loop);

protected:
    // Runs the reset listeners, in the order they were added; a listener may
    // add or remove listeners (its changes apply from the next reset).
    void notifyReset();

private:
    struct Listener {
        ResetListenerId id;
        std::function<void()> function;
    };
    std::vector<Listener> _resetListeners;
    ResetListenerId _lastId = 0;
};

} // namespace fw
