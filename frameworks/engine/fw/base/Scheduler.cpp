#include "base/Scheduler.h"

#include <cstdlib>
#include <new>
#include <utility>

#include <uthash.h>
#include <utlist.h>

#include "base/ScriptSupport.h"
#include "base/fwCArray.h"
#include "base/fwCreate.h"

namespace fw {

// One per target with a per-frame update, linked into the list of its
// priority's sign. The target is a key only; it is not retained.
struct tListEntry {
    tListEntry* prev;
    tListEntry* next;
    std::function<void(float)> callback;
    void* target;
    int priority;
    bool paused;
    bool markedForDeletion;
};

struct tHashUpdateEntry {
    tListEntry** list;
    tListEntry* entry;
    void* target;
    UT_hash_handle hh;
};

// One per target with timers. The index and current timer describe the timer
// the update is running, so that removals can keep it alive and keep the
// walk on the next timer.
struct tHashTimerEntry {
    fwArray* timers;
    void* target;
    int timerIndex;
    Timer* currentTimer;
    bool currentTimerSalvaged;
    bool paused;
    UT_hash_handle hh;
};

namespace {

// The timers entry of a target, or null when it has no timers.
tHashTimerEntry* findTimerEntry(tHashTimerEntry* hash, const void* target)
{
    tHashTimerEntry* element = nullptr;
    HASH_FIND_PTR(hash, &target, element);
    return element;
}

// Where the entry's timer for a selector stands, or -1 when it has none.
int64_t findSelectorTimer(const tHashTimerEntry* element, SEL_SCHEDULE selector)
{
    if (element->timers == nullptr) {
        return -1;
    }
    for (int64_t i = 0; i < element->timers->num; ++i) {
        auto* timer = dynamic_cast<TimerTargetSelector*>(element->timers->arr[i]);
        if (timer && timer->getSelector() == selector) {
            return i;
        }
    }
    return -1;
}

} // namespace

// ---------------------------------------------------------------- Timer

void Timer::setupTimerWithInterval(float seconds, unsigned int repeat, float delay)
{
    _elapsed = -1.0f;
    _interval = seconds;
    _delay = delay;
    _useDelay = delay > 0.0f;
    _repeat = repeat;
    _runForever = repeat == FW_REPEAT_FOREVER;
}

bool Timer::initWithScheduler(Scheduler* scheduler, float seconds, unsigned int repeat, float delay)
{
    _scheduler = scheduler;
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

void Timer::update(float dt)
{
    // The update that follows set-up only starts the clock: the frame in which
    // the timer was scheduled must not count towards its first interval.
    if (_elapsed == -1.0f) {
        _elapsed = 0.0f;
        _timesExecuted = 0;
        return;
    }

    _elapsed += dt;

    // Triggers once for span of the time gathered; true when that was the
    // last time and the timer has been cancelled (it may be gone then).
    const auto fire = [this](float span) {
        trigger(span);
        _elapsed -= span;
        _timesExecuted += 1;
        if (!_runForever && _timesExecuted > _repeat) {
            cancel();
            return true;
        }
        return false;
    };

    if (_useDelay) {
        if (_elapsed < _delay) {
            return;
        }
        _useDelay = false;
        if (fire(_delay)) {
            return;
        }
    }

    // A zero interval fires once per update with all the time gathered.
    const float interval = _interval > 0.0f ? _interval : _elapsed;
    while (_elapsed >= interval) {
        if (fire(interval) || _elapsed <= 0.0f) {
            break;
        }
    }
}

bool TimerTargetSelector::initWithSelector(Scheduler* scheduler, SEL_SCHEDULE selector, Ref* target, float seconds,
                                           unsigned int repeat, float delay)
{
    _target = target;
    _selector = selector;
    return initWithScheduler(scheduler, seconds, repeat, delay);
}

void TimerTargetSelector::trigger(float dt)
{
    if (_target && _selector) {
        (_target->*_selector)(dt);
    }
}

void TimerTargetSelector::cancel()
{
    if (_scheduler) {
        _scheduler->unschedule(_selector, _target);
    }
}

bool TimerTargetCallback::initWithCallback(Scheduler* scheduler, const std::function<void(float)>& callback,
                                           void* target, const std::string& key, float seconds, unsigned int repeat,
                                           float delay)
{
    _target = target;
    _callback = callback;
    _key = key;
    return initWithScheduler(scheduler, seconds, repeat, delay);
}

void TimerTargetCallback::trigger(float dt)
{
    if (_callback) {
        _callback(dt);
    }
}

void TimerTargetCallback::cancel()
{
    if (_scheduler) {
        _scheduler->unscheduleTimer(this, _target);
    }
}

bool TimerScriptHandler::initWithScriptHandler(int handler, float seconds)
{
    _scriptHandler = handler;
    _elapsed = -1.0f;
    _interval = seconds;
    return true;
}

void TimerScriptHandler::trigger(float dt)
{
    if (_scriptHandler == 0) {
        return;
    }
    ScriptEngineProtocol* engine = ScriptEngineManager::peekScriptEngine();
    if (!engine) {
        return;
    }
    SchedulerScriptData data(_scriptHandler, dt, nullptr);
    ScriptEvent event(kScheduleEvent, &data);
    engine->sendEvent(&event);
}

// ---------------------------------------------------------------- script entries

namespace {
unsigned int s_scriptEntryCounter = 0;
} // namespace

ScriptHandlerEntry::ScriptHandlerEntry(int handler) : _handler(handler), _entryId(++s_scriptEntryCounter)
{
}

ScriptHandlerEntry* ScriptHandlerEntry::create(int handler)
{
    return autoreleased(new (std::nothrow) ScriptHandlerEntry(handler));
}

ScriptHandlerEntry::~ScriptHandlerEntry()
{
    if (_handler != 0) {
        if (ScriptEngineProtocol* engine = ScriptEngineManager::peekScriptEngine()) {
            engine->removeScriptHandler(_handler);
        }
        _handler = 0;
    }
}

SchedulerScriptHandlerEntry::SchedulerScriptHandlerEntry(int handler) : ScriptHandlerEntry(handler)
{
}

SchedulerScriptHandlerEntry* SchedulerScriptHandlerEntry::create(int handler, float interval, bool paused)
{
    return initAutoreleased(new (std::nothrow) SchedulerScriptHandlerEntry(handler),
                            [&](SchedulerScriptHandlerEntry* object) { return object->init(interval, paused); });
}

bool SchedulerScriptHandlerEntry::init(float interval, bool paused)
{
    _timer = new (std::nothrow) TimerScriptHandler();
    if (!_timer) {
        return false;
    }
    _timer->initWithScriptHandler(_handler, interval);
    _paused = paused;
    _markedForDeletion = false;
    return true;
}

SchedulerScriptHandlerEntry::~SchedulerScriptHandlerEntry()
{
    if (_timer) {
        _timer->release();
        _timer = nullptr;
    }
}

// ---------------------------------------------------------------- Scheduler

Scheduler::Scheduler()
{
    _scriptHandlerEntries.reserve(20);
    _functionsToPerform.reserve(30);
}

Scheduler::~Scheduler()
{
    // Queued functions that never ran are destroyed with the vector, uncalled.
    unscheduleAll();
}

void Scheduler::removeHashElement(tHashTimerEntry* element)
{
    // Out of the table first: releasing the timers may run arbitrary destructors.
    HASH_DEL(_hashForTimers, element);
    fwArrayFree(element->timers);
    std::free(element);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused)
{
    schedule(selector, target, interval, FW_REPEAT_FOREVER, 0.0f, paused);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                         bool paused)
{
    if (!target || !selector) {
        return;
    }
    tHashTimerEntry* element = findTimerEntry(_hashForTimers, target);
    if (!element) {
        element = static_cast<tHashTimerEntry*>(std::calloc(1, sizeof(tHashTimerEntry)));
        element->target = target;
        HASH_ADD_PTR(_hashForTimers, target, element);
        // Only a new element takes the flag; an existing one keeps its state.
        element->paused = paused;
    }

    if (element->timers == nullptr) {
        element->timers = fwArrayNew(10);
    } else {
        const int64_t existing = findSelectorTimer(element, selector);
        if (existing != -1) {
            static_cast<Timer*>(element->timers->arr[existing])->setInterval(interval);
            return;
        }
        fwArrayEnsureExtraCapacity(element->timers, 1);
    }

    auto* timer = new (std::nothrow) TimerTargetSelector();
    if (!timer) {
        return;
    }
    timer->initWithSelector(this, selector, target, interval, repeat, delay);
    fwArrayAppendObject(element->timers, timer);
    timer->release();
}

void Scheduler::removeTimerAt(tHashTimerEntry* element, int64_t index)
{
    auto* timer = static_cast<Timer*>(element->timers->arr[index]);
    // The running timer is kept alive until its update returns; the update
    // releases this extra reference.
    if (timer == element->currentTimer && !element->currentTimerSalvaged) {
        timer->retain();
        element->currentTimerSalvaged = true;
    }

    fwArrayRemoveObjectAtIndex(element->timers, index, true);

    // Keep the running loop on the timer that followed the removed one.
    if (element->timerIndex >= index) {
        element->timerIndex--;
    }

    if (element->timers->num == 0) {
        if (_currentTarget == element) {
            _currentTargetSalvaged = true;
        } else {
            removeHashElement(element);
        }
    }
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target)
{
    if (!target || !selector) {
        return;
    }
    tHashTimerEntry* element = findTimerEntry(_hashForTimers, target);
    if (!element) {
        return;
    }
    const int64_t index = findSelectorTimer(element, selector);
    if (index != -1) {
        removeTimerAt(element, index);
    }
}

void Scheduler::unscheduleTimer(Timer* timer, void* target)
{
    tHashTimerEntry* element = findTimerEntry(_hashForTimers, target);
    if (!element) {
        return;
    }
    int64_t index = fwArrayGetIndexOfObject(element->timers, timer);
    if (index != -1) {
        removeTimerAt(element, index);
    }
}

void Scheduler::appendIn(tListEntry** list, const std::function<void(float)>& callback, void* target, bool paused)
{
    auto* listElement = new tListEntry{nullptr, nullptr, callback, target, 0, paused, false};
    DL_APPEND(*list, listElement);

    auto* hashElement = static_cast<tHashUpdateEntry*>(std::calloc(1, sizeof(tHashUpdateEntry)));
    hashElement->target = target;
    hashElement->list = list;
    hashElement->entry = listElement;
    HASH_ADD_PTR(_hashForUpdates, target, hashElement);
}

void Scheduler::priorityIn(tListEntry** list, const std::function<void(float)>& callback, void* target, int priority,
                           bool paused)
{
    auto* listElement = new tListEntry{nullptr, nullptr, callback, target, priority, paused, false};

    // After every entry of equal priority, so equal priorities run in arrival order.
    tListEntry* before = nullptr;
    for (tListEntry* e = *list; e; e = e->next) {
        if (priority < e->priority) {
            before = e;
            break;
        }
    }
    DL_PREPEND_ELEM(*list, before, listElement);

    auto* hashElement = static_cast<tHashUpdateEntry*>(std::calloc(1, sizeof(tHashUpdateEntry)));
    hashElement->target = target;
    hashElement->list = list;
    hashElement->entry = listElement;
    HASH_ADD_PTR(_hashForUpdates, target, hashElement);
}

void Scheduler::schedulePerFrame(const std::function<void(float)>& callback, void* target, int priority, bool paused)
{
    if (!target || !callback) {
        return;
    }
    tHashUpdateEntry* hashElement = nullptr;
    HASH_FIND_PTR(_hashForUpdates, &target, hashElement);
    if (hashElement) {
        // While the lists are walked the entry cannot move; it only comes back
        // to life with the new paused state.
        if ((*hashElement->list)->priority == priority || _updateHashLocked) {
            hashElement->entry->markedForDeletion = false;
            hashElement->entry->paused = paused;
            return;
        }
        unscheduleUpdate(target);
    }

    if (priority == 0) {
        appendIn(&_updates0List, callback, target, paused);
    } else if (priority < 0) {
        priorityIn(&_updatesNegList, callback, target, priority, paused);
    } else {
        priorityIn(&_updatesPosList, callback, target, priority, paused);
    }
}

void Scheduler::removeUpdateFromHash(tListEntry* entry)
{
    void* target = entry->target;
    tHashUpdateEntry* element = nullptr;
    HASH_FIND_PTR(_hashForUpdates, &target, element);
    if (!element) {
        return;
    }
    tListEntry* listEntry = element->entry;
    DL_DELETE(*element->list, listEntry);
    HASH_DEL(_hashForUpdates, element);
    std::free(element);
    // Last: destroying the callback may run destructors of what it captured.
    delete listEntry;
}

void Scheduler::unscheduleUpdate(void* target)
{
    if (!target) {
        return;
    }
    tHashUpdateEntry* element = nullptr;
    HASH_FIND_PTR(_hashForUpdates, &target, element);
    if (!element) {
        return;
    }
    if (_updateHashLocked) {
        element->entry->markedForDeletion = true;
    } else {
        removeUpdateFromHash(element->entry);
    }
}

void Scheduler::unscheduleAllForTarget(void* target)
{
    if (!target) {
        return;
    }
    tHashTimerEntry* element = findTimerEntry(_hashForTimers, target);
    if (element) {
        if (element->currentTimer && !element->currentTimerSalvaged &&
            fwArrayContainsObject(element->timers, element->currentTimer)) {
            element->currentTimer->retain();
            element->currentTimerSalvaged = true;
        }
        fwArrayRemoveAllObjects(element->timers);
        if (_currentTarget == element) {
            _currentTargetSalvaged = true;
        } else {
            removeHashElement(element);
        }
    }
    unscheduleUpdate(target);
}

void Scheduler::unscheduleAll()
{
    unscheduleAllWithMinPriority(PRIORITY_SYSTEM);
}

void Scheduler::unscheduleAllWithMinPriority(int minPriority)
{
    tHashTimerEntry* element = nullptr;
    tHashTimerEntry* nextElement = nullptr;
    for (element = _hashForTimers; element != nullptr; element = nextElement) {
        nextElement = static_cast<tHashTimerEntry*>(element->hh.next);
        unscheduleAllForTarget(element->target);
    }

    tListEntry* entry = nullptr;
    tListEntry* tmp = nullptr;
    if (minPriority < 0) {
        DL_FOREACH_SAFE(_updatesNegList, entry, tmp)
        {
            if (entry->priority >= minPriority) {
                unscheduleUpdate(entry->target);
            }
        }
    }
    if (minPriority <= 0) {
        DL_FOREACH_SAFE(_updates0List, entry, tmp)
        {
            unscheduleUpdate(entry->target);
        }
    }
    DL_FOREACH_SAFE(_updatesPosList, entry, tmp)
    {
        if (entry->priority >= minPriority) {
            unscheduleUpdate(entry->target);
        }
    }

    // A script callback may get here while the update walks the script
    // entries; erasing them then would free the entry whose timer is running.
    // Marked entries are dropped by the walk of the next update.
    if (_scriptEntriesLocked) {
        for (SchedulerScriptHandlerEntry* scriptEntry : _scriptHandlerEntries) {
            scriptEntry->markedForDeletion();
        }
    } else {
        _scriptHandlerEntries.clear();
    }
}

namespace {

// Pauses or resumes both the timers and the update of one target.
void setSchedulerTargetPaused(tHashTimerEntry* timers, tHashUpdateEntry* updates, void* target, bool paused)
{
    if (tHashTimerEntry* timerElement = findTimerEntry(timers, target)) {
        timerElement->paused = paused;
    }
    tHashUpdateEntry* updateElement = nullptr;
    HASH_FIND_PTR(updates, &target, updateElement);
    if (updateElement) {
        updateElement->entry->paused = paused;
    }
}

} // namespace

void Scheduler::pauseTarget(void* target)
{
    setSchedulerTargetPaused(_hashForTimers, _hashForUpdates, target, true);
}

void Scheduler::resumeTarget(void* target)
{
    setSchedulerTargetPaused(_hashForTimers, _hashForUpdates, target, false);
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const
{
    if (!target) {
        return false;
    }
    tHashTimerEntry* element = findTimerEntry(_hashForTimers, target);
    if (!element || !element->timers) {
        return false;
    }
    for (int64_t i = 0; i < element->timers->num; ++i) {
        auto* timer = dynamic_cast<TimerTargetCallback*>(element->timers->arr[i]);
        if (timer && timer->getKey() == key) {
            return true;
        }
    }
    return false;
}

unsigned int Scheduler::scheduleScriptFunc(int handler, float interval, bool paused)
{
    SchedulerScriptHandlerEntry* entry = SchedulerScriptHandlerEntry::create(handler, interval, paused);
    if (!entry) {
        return 0;
    }
    _scriptHandlerEntries.pushBack(entry);
    return entry->getEntryId();
}

void Scheduler::unscheduleScriptEntry(unsigned int scheduleScriptEntryId)
{
    for (ptrdiff_t i = _scriptHandlerEntries.size() - 1; i >= 0; --i) {
        SchedulerScriptHandlerEntry* entry = _scriptHandlerEntries.at(i);
        if (entry->getEntryId() == scheduleScriptEntryId) {
            entry->markedForDeletion();
            break;
        }
    }
}

void Scheduler::performFunctionInEngineThread(std::function<void()> function)
{
    if (!function) {
        return;
    }
    std::lock_guard<std::mutex> lock(_performMutex);
    _functionsToPerform.push_back(std::move(function));
    _hasFunctionsToPerform.store(true, std::memory_order_release);
}

void Scheduler::update(float dt)
{
    _updateHashLocked = true;
    if (_timeScale != 1.0f) {
        dt *= _timeScale;
    }

    // Per-frame updates. Nothing is unlinked while the lists are locked, so the
    // next link is read after each callback.
    tListEntry* entry = nullptr;
    tListEntry* tmp = nullptr;
    DL_FOREACH(_updatesNegList, entry)
    {
        if (!entry->paused && !entry->markedForDeletion) {
            entry->callback(dt);
        }
    }
    DL_FOREACH(_updates0List, entry)
    {
        if (!entry->paused && !entry->markedForDeletion) {
            entry->callback(dt);
        }
    }
    DL_FOREACH(_updatesPosList, entry)
    {
        if (!entry->paused && !entry->markedForDeletion) {
            entry->callback(dt);
        }
    }

    // Timers, target by target in insertion order. Elements added meanwhile
    // join the end and are visited in this same walk.
    for (tHashTimerEntry* element = _hashForTimers; element != nullptr;) {
        _currentTarget = element;
        _currentTargetSalvaged = false;

        if (!element->paused) {
            // The count is read again before every timer: timers may come and go.
            for (element->timerIndex = 0; element->timerIndex < element->timers->num; ++(element->timerIndex)) {
                element->currentTimer = static_cast<Timer*>(element->timers->arr[element->timerIndex]);
                element->currentTimerSalvaged = false;

                element->currentTimer->update(dt);

                if (element->currentTimerSalvaged) {
                    element->currentTimer->release();
                }
                element->currentTimer = nullptr;
            }
        }

        element = static_cast<tHashTimerEntry*>(element->hh.next);

        if (_currentTargetSalvaged && _currentTarget->timers->num == 0) {
            removeHashElement(_currentTarget);
        }
    }

    // Removals asked for while the lists were locked.
    DL_FOREACH_SAFE(_updatesNegList, entry, tmp)
    {
        if (entry->markedForDeletion) {
            removeUpdateFromHash(entry);
        }
    }
    DL_FOREACH_SAFE(_updates0List, entry, tmp)
    {
        if (entry->markedForDeletion) {
            removeUpdateFromHash(entry);
        }
    }
    DL_FOREACH_SAFE(_updatesPosList, entry, tmp)
    {
        if (entry->markedForDeletion) {
            removeUpdateFromHash(entry);
        }
    }

    _updateHashLocked = false;
    _currentTarget = nullptr;

    // Script timers, from the last to the first. Entries added meanwhile sit
    // above the index and wait for the next update.
    if (!_scriptHandlerEntries.empty()) {
        _scriptEntriesLocked = true;
        for (ptrdiff_t i = _scriptHandlerEntries.size() - 1; i >= 0; --i) {
            SchedulerScriptHandlerEntry* scriptEntry = _scriptHandlerEntries.at(i);
            if (scriptEntry->isMarkedForDeletion()) {
                _scriptHandlerEntries.erase(i);
            } else if (!scriptEntry->isPaused()) {
                scriptEntry->getTimer()->update(dt);
            }
        }
        _scriptEntriesLocked = false;
    }

    // Functions from other threads. They run outside the lock, so they may
    // queue more; those wait for the next update.
    if (_hasFunctionsToPerform.load(std::memory_order_acquire)) {
        std::vector<std::function<void()>> functions;
        {
            std::lock_guard<std::mutex> lock(_performMutex);
            functions.reserve(_functionsToPerform.size());
            for (auto& function : _functionsToPerform) {
                functions.push_back(std::move(function));
            }
            _functionsToPerform.clear();
            _hasFunctionsToPerform.store(false, std::memory_order_relaxed);
        }
        for (const auto& function : functions) {
            function();
        }
    }
}

} // namespace fw
