#include "plat/MainLoop.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "plat/Log.h"

namespace plat {

namespace {

constexpr double kMinimumRepeat = 1e-4;
// Work that keeps posting more work would hold a virtual step for ever.
constexpr int kMaxSettleRounds = 100000;

using Key = std::pair<double, uint64_t>;

struct LoopState {
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<MainLoop::Work> work;
    std::map<Key, std::shared_ptr<Timer>> timers;
    std::map<const Timer*, Key> keys;
    uint64_t sequence = 0;
    MainLoop::Clock clock = MainLoop::Clock::Real;
    MainLoop::Mode mode = MainLoop::Mode::Default;
    double virtualNow = 0.0;
    std::chrono::steady_clock::time_point epoch = std::chrono::steady_clock::now();
};

// Never destroyed: a timer, a session or a kept object that another static
// lets go during the exit handlers may still invalidate, post or schedule,
// whatever order the statics are destroyed in. What is pending at exit is
// simply never run.
LoopState& loopState()
{
    static LoopState* const s = new LoopState();
    return *s;
}

double nowLocked(const LoopState& s)
{
    if (s.clock == MainLoop::Clock::Virtual) {
        return s.virtualNow;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - s.epoch).count();
}

void insertLocked(LoopState& s, const std::shared_ptr<Timer>& timer, double due)
{
    Key key{due, s.sequence++};
    s.timers.emplace(key, timer);
    s.keys[timer.get()] = key;
}

size_t runPostedOnce()
{
    LoopState& s = loopState();
    std::vector<MainLoop::Work> batch;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        batch.swap(s.work);
    }
    // Outside the lock: the work may post more.
    for (auto& work : batch) {
        work();
    }
    return batch.size();
}

size_t settlePosted()
{
    size_t count = 0;
    for (int round = 0; round < kMaxSettleRounds; ++round) {
        size_t ran = runPostedOnce();
        if (ran == 0) {
            return count;
        }
        count += ran;
    }
    plat::log("MainLoop: posted work keeps posting more; leaving the rest for later");
    return count;
}

bool waitsForMode(const LoopState& s, const Timer& timer)
{
    return timer.defaultModeOnly() && s.mode != MainLoop::Mode::Default;
}

// The first timer that may fire in the current mode, in due order.
std::map<Key, std::shared_ptr<Timer>>::iterator firstRunnable(LoopState& s)
{
    auto it = s.timers.begin();
    while (it != s.timers.end() && waitsForMode(s, *it->second)) {
        ++it;
    }
    return it;
}

// Takes the earliest timer due by the limit, scheduled before the sequence
// number `before` and free to fire in the current mode off the schedule. A
// timer scheduled later is due no earlier than the ones before it that are
// due by the limit, so the first such timer ends the search.
std::shared_ptr<Timer> takeDue(double limit, uint64_t before, double* due)
{
    LoopState& s = loopState();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = firstRunnable(s);
    if (it == s.timers.end() || it->first.first > limit || it->first.second >= before) {
        return nullptr;
    }
    std::shared_ptr<Timer> timer = it->second;
    *due = it->first.first;
    s.timers.erase(it);
    s.keys.erase(timer.get());
    return timer;
}

} // namespace

void MainLoop::reset(Clock clock)
{
    LoopState& s = loopState();
    std::map<Key, std::shared_ptr<Timer>> dropped;
    std::vector<Work> droppedWork;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        for (auto& entry : s.timers) {
            entry.second->_valid = false;
        }
        dropped.swap(s.timers);
        s.keys.clear();
        droppedWork.swap(s.work);
        s.clock = clock;
        s.mode = Mode::Default;
        s.virtualNow = 0.0;
    }
    // The dropped work and timers are destroyed here, outside the lock: their
    // captures may post or schedule.
}

MainLoop::Clock MainLoop::clock()
{
    LoopState& s = loopState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.clock;
}

void MainLoop::setMode(Mode mode)
{
    LoopState& s = loopState();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.mode = mode;
    }
    s.wake.notify_all();
}

MainLoop::Mode MainLoop::mode()
{
    LoopState& s = loopState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.mode;
}

double MainLoop::now()
{
    LoopState& s = loopState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return nowLocked(s);
}

void MainLoop::post(Work work)
{
    if (!work) {
        return;
    }
    LoopState& s = loopState();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.work.push_back(std::move(work));
    }
    s.wake.notify_all();
}

std::shared_ptr<Timer> MainLoop::postDelayed(double seconds, Work work)
{
    if (!work) {
        return nullptr;
    }
    return Timer::schedule(seconds, false, [work = std::move(work)](Timer&) { work(); });
}

void MainLoop::schedule(const std::shared_ptr<Timer>& timer)
{
    LoopState& s = loopState();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        timer->_due = nowLocked(s) + timer->_interval;
        insertLocked(s, timer, timer->_due);
    }
    s.wake.notify_all();
}

void MainLoop::fireTimer(const std::shared_ptr<Timer>& timer, double due, double after)
{
    LoopState& s = loopState();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!timer->_valid) {
            return; // invalidated after it was taken off the schedule
        }
        if (timer->_repeats) {
            // The next time after `after`; missed turns are skipped.
            double next = due + timer->_interval;
            if (next <= after) {
                next = due + timer->_interval * (std::floor((after - due) / timer->_interval) + 1.0);
            }
            timer->_due = next;
            insertLocked(s, timer, next);
        } else {
            timer->_valid = false;
        }
    }
    timer->_fire(*timer);
}

size_t MainLoop::runOnce()
{
    LoopState& s = loopState();
    uint64_t before = 0;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        before = s.sequence;
    }
    size_t count = runPostedOnce();
    const double limit = now();
    double due = 0.0;
    // Timers scheduled during this turn wait for the next, as posted work
    // does: a timer that keeps scheduling another cannot hold the turn.
    while (auto timer = takeDue(limit, before, &due)) {
        fireTimer(timer, due, limit);
        ++count;
    }
    return count;
}

size_t MainLoop::advance(double seconds)
{
    LoopState& s = loopState();
    double target = 0.0;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.clock != Clock::Virtual) {
            return 0;
        }
        target = s.virtualNow + (std::isfinite(seconds) && seconds > 0 ? seconds : 0.0);
    }
    size_t count = settlePosted();
    double due = 0.0;
    while (auto timer = takeDue(target, UINT64_MAX, &due)) {
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            s.virtualNow = std::max(s.virtualNow, due);
        }
        // A repeating timer comes back one interval later: each turn fires.
        fireTimer(timer, due, due);
        ++count;
        count += settlePosted();
    }
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.virtualNow = std::max(s.virtualNow, target);
    }
    return count + settlePosted();
}

bool MainLoop::runUntil(const std::function<bool()>& done, double realTimeoutSeconds)
{
    using SteadyClock = std::chrono::steady_clock;
    const double timeout = std::isfinite(realTimeoutSeconds) && realTimeoutSeconds > 0 ? realTimeoutSeconds : 0.0;
    const auto deadline =
        SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(timeout));
    LoopState& s = loopState();
    for (;;) {
        runOnce();
        if (done()) {
            return true;
        }
        std::unique_lock<std::mutex> lock(s.mutex);
        auto wakeAt = deadline;
        auto next = firstRunnable(s);
        if (s.clock == Clock::Real && next != s.timers.end() && std::isfinite(next->first.first)) {
            const double wait = next->first.first - nowLocked(s);
            const auto timerAt = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                                          std::chrono::duration<double>(std::max(0.0, wait)));
            wakeAt = std::min(wakeAt, timerAt);
        }
        if (s.work.empty()) {
            if (SteadyClock::now() >= deadline) {
                return false;
            }
            s.wake.wait_until(lock, wakeAt, [&s] { return !s.work.empty(); });
        }
    }
}

size_t MainLoop::pendingCount()
{
    LoopState& s = loopState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.work.size();
}

size_t MainLoop::timerCount()
{
    LoopState& s = loopState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.timers.size();
}

Timer::Timer(double interval, bool repeats, Fire fire) : _interval(interval), _repeats(repeats), _fire(std::move(fire))
{
}

std::shared_ptr<Timer> Timer::schedule(double interval, bool repeats, Fire fire)
{
    return scheduleIn(interval, repeats, std::move(fire), false);
}

std::shared_ptr<Timer> Timer::scheduleInDefaultMode(double interval, bool repeats, Fire fire)
{
    return scheduleIn(interval, repeats, std::move(fire), true);
}

std::shared_ptr<Timer> Timer::scheduleIn(double interval, bool repeats, Fire fire, bool defaultModeOnly)
{
    // An endless interval stays endless: the timer never comes due.
    double checked = interval > 0 ? interval : 0.0;
    if (repeats) {
        checked = std::max(checked, kMinimumRepeat);
    }
    auto timer = std::make_shared<Timer>(checked, repeats, std::move(fire));
    timer->_defaultModeOnly = defaultModeOnly;
    MainLoop::schedule(timer);
    return timer;
}

void Timer::invalidate()
{
    LoopState& s = loopState();
    std::shared_ptr<Timer> keep; // released outside the lock
    std::lock_guard<std::mutex> lock(s.mutex);
    _valid = false;
    auto it = s.keys.find(this);
    if (it != s.keys.end()) {
        keep = s.timers[it->second];
        s.timers.erase(it->second);
        s.keys.erase(it);
    }
}

bool Timer::isValid() const
{
    LoopState& s = loopState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return _valid;
}

double Timer::fireDate() const
{
    LoopState& s = loopState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return _due;
}

} // namespace plat
