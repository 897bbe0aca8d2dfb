// The scheduler: per-frame updates ordered by priority, interval timers on
// member functions, script timers, and the queue of functions that other
// threads hand to the main thread.
#pragma once

#include <atomic>
#include <climits>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/fwVector.h"

namespace fw {

class Scheduler;

// A member function of a target that takes the delta time.
using SEL_SCHEDULE = void (Ref::*)(float);
#define FW_SCHEDULE_SELECTOR(_SELECTOR) static_cast<fw::SEL_SCHEDULE>(&_SELECTOR)

// The repeat count that means "for ever" (not UINT_MAX).
#define FW_REPEAT_FOREVER (UINT_MAX - 1)

// Time keeping shared by every kind of timer; subclasses decide what a
// trigger does and what cancelling means.
class Timer : public Ref {
public:
    ~Timer() override = default;

    virtual void trigger(float dt) = 0;
    virtual void cancel() = 0;

    void setupTimerWithInterval(float seconds, unsigned int repeat, float delay);
    // Advances the clock by dt and triggers as often as the time gathered allows.
    void update(float dt);

    float getInterval() const { return _interval; }
    void setInterval(float interval) { _interval = interval; }

protected:
    Timer() = default;

    // What every kind's init ends with: the scheduler that cancels it, and
    // its timing.
    bool initWithScheduler(Scheduler* scheduler, float seconds, unsigned int repeat, float delay);

    Scheduler* _scheduler = nullptr;
    float _elapsed = -1.0f;
    bool _runForever = false;
    bool _useDelay = false;
    unsigned int _timesExecuted = 0;
    unsigned int _repeat = 0;
    float _delay = 0.0f;
    float _interval = 0.0f;
};

// Calls a member function of its target; cancelling unschedules it.
class TimerTargetSelector : public Timer {
public:
    TimerTargetSelector() = default;

    bool initWithSelector(Scheduler* scheduler, SEL_SCHEDULE selector, Ref* target, float seconds, unsigned int repeat,
                          float delay);

    SEL_SCHEDULE getSelector() const { return _selector; }
    Ref* getTarget() const { return _target; }

    void trigger(float dt) override;
    void cancel() override;

protected:
    Ref* _target = nullptr;
    SEL_SCHEDULE _selector = nullptr;
};

// Calls a function under a name on behalf of a target; cancelling removes it
// from its scheduler.
class TimerTargetCallback : public Timer {
public:
    TimerTargetCallback() = default;

    bool initWithCallback(Scheduler* scheduler, const std::function<void(float)>& callback, void* target,
                          const std::string& key, float seconds, unsigned int repeat, float delay);

    const std::function<void(float)>& getCallback() const { return _callback; }
    const std::string& getKey() const { return _key; }
    void* getTarget() const { return _target; }

    void trigger(float dt) override;
    void cancel() override;

protected:
    void* _target = nullptr;
    std::function<void(float)> _callback;
    std::string _key;
};

// Hands a schedule event for a Lua handler to the installed script engine.
// Cancelling does nothing: with repeat 0 it only ends the current update's
// trigger loop, so a script timer triggers at most once per update.
class TimerScriptHandler : public Timer {
public:
    TimerScriptHandler() = default;

    bool initWithScriptHandler(int handler, float seconds);
    int getScriptHandler() const { return _scriptHandler; }

    void trigger(float dt) override;
    void cancel() override {}

private:
    int _scriptHandler = 0;
};

// A Lua handler held on the native side; dying releases the handler in the
// script engine.
class ScriptHandlerEntry : public Ref {
public:
    static ScriptHandlerEntry* create(int handler);
    ~ScriptHandlerEntry() override;

    int getHandler() const { return _handler; }
    unsigned int getEntryId() const { return _entryId; }

protected:
    explicit ScriptHandlerEntry(int handler);

    int _handler;
    unsigned int _entryId;
};

// A script timer kept by the scheduler: the handler, its timer (owned) and
// the flags the scheduler's update reads.
class SchedulerScriptHandlerEntry : public ScriptHandlerEntry {
public:
    static SchedulerScriptHandlerEntry* create(int handler, float interval, bool paused);
    ~SchedulerScriptHandlerEntry() override;

    TimerScriptHandler* getTimer() const { return _timer; }
    bool isPaused() const { return _paused; }
    void markedForDeletion() { _markedForDeletion = true; }
    bool isMarkedForDeletion() const { return _markedForDeletion; }

private:
    explicit SchedulerScriptHandlerEntry(int handler);
    bool init(float interval, bool paused);

    TimerScriptHandler* _timer = nullptr;
    bool _paused = false;
    bool _markedForDeletion = false;
};

struct tListEntry;
struct tHashUpdateEntry;
struct tHashTimerEntry;

class Scheduler : public Ref {
public:
    // Runs before every other per-frame update; the director's action manager uses it.
    static constexpr int PRIORITY_SYSTEM = INT_MIN;

    Scheduler();
    ~Scheduler() override;

    float getTimeScale() const { return _timeScale; }
    void setTimeScale(float timeScale) { _timeScale = timeScale; }

    // One tick: per-frame updates, then timers, then script timers, then the
    // functions queued by other threads.
    void update(float dt);

    // Adds a timer calling selector on target, or, when that selector is
    // already scheduled for the target, only changes its interval.
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay, bool paused);
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused);
    void unschedule(SEL_SCHEDULE selector, Ref* target);

    // At most one per-frame callback per target; lower priorities run earlier,
    // equal priorities in the order they were scheduled.
    void schedulePerFrame(const std::function<void(float)>& callback, void* target, int priority, bool paused);
    template <class T>
    void scheduleUpdate(T* target, int priority, bool paused)
    {
        schedulePerFrame([target](float dt) { target->update(dt); }, target, priority, paused);
    }
    void unscheduleUpdate(void* target);

    void unscheduleAllForTarget(void* target);
    void unscheduleAll();
    void unscheduleAllWithMinPriority(int minPriority);

    void pauseTarget(void* target);
    void resumeTarget(void* target);

    // Whether the target holds a callback timer under that key.
    bool isScheduled(const std::string& key, const void* target) const;

    // Script timers; the returned id names the entry for unscheduleScriptEntry.
    unsigned int scheduleScriptFunc(int handler, float interval, bool paused);
    void unscheduleScriptEntry(unsigned int scheduleScriptEntryId);

    // The one entry that other threads may call: the function runs on the main
    // thread at the end of the next update.
    void performFunctionInEngineThread(std::function<void()> function);

private:
    friend class TimerTargetCallback;

    void removeHashElement(tHashTimerEntry* element);
    void removeTimerAt(tHashTimerEntry* element, int64_t index);
    void unscheduleTimer(Timer* timer, void* target);
    void removeUpdateFromHash(tListEntry* entry);
    void priorityIn(tListEntry** list, const std::function<void(float)>& callback, void* target, int priority,
                    bool paused);
    void appendIn(tListEntry** list, const std::function<void(float)>& callback, void* target, bool paused);

    float _timeScale = 1.0f;

    tListEntry* _updatesNegList = nullptr;
    tListEntry* _updates0List = nullptr;
    tListEntry* _updatesPosList = nullptr;
    tHashUpdateEntry* _hashForUpdates = nullptr;
    tHashTimerEntry* _hashForTimers = nullptr;
    tHashTimerEntry* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
    bool _updateHashLocked = false;
    // Set while the update walks the script entries: removing them then
    // would pull an entry out from under its own running timer.
    bool _scriptEntriesLocked = false;

    Vector<SchedulerScriptHandlerEntry*> _scriptHandlerEntries;

    std::vector<std::function<void()>> _functionsToPerform;
    std::mutex _performMutex;
    // Lets the update skip the lock when nothing is queued without reading the
    // vector that other threads are writing.
    std::atomic<bool> _hasFunctionsToPerform{false};
};

} // namespace fw
