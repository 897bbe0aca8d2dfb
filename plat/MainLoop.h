// The main thread's run loop, as the device's main queue and run loop are:
// work posted from any thread, work and timers due after a delay, and a clock
// they are measured by. The application runs it once per frame with the real
// clock; tests switch it to a virtual clock and move time on by hand, so that
// delays of seconds take no time and always end in the same order.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace plat {

class Timer;

class MainLoop {
public:
    using Work = std::function<void()>;
    enum class Clock { Real, Virtual };
    // What the loop is busy with, as the run loop's modes say: Default
    // normally, Tracking while the player drags a scroll view. Timers
    // scheduled for the default mode only wait while it is another.
    enum class Mode { Default, Tracking };

    // Drops every pending work item and timer and switches the clock; the
    // virtual clock starts at 0. The loop starts with the real clock.
    static void reset(Clock clock);
    static Clock clock();
    // The loop's current mode (Default after a reset). Setting it back to
    // Default lets waiting timers fire at the next turn.
    static void setMode(Mode mode);
    static Mode mode();
    // Seconds on the loop's clock (the real one counts from the first use).
    static double now();

    // Thread-safe. Work posted while the loop runs waits for its next turn.
    static void post(Work work);
    // Thread-safe. Runs the work once the delay has passed (a negative or
    // not-a-number delay counts as 0, an endless one never comes due); the
    // timer cancels it.
    static std::shared_ptr<Timer> postDelayed(double seconds, Work work);

    // Main thread: runs the work posted before the call, in posting order,
    // then the timers scheduled before the call and due by now, in due
    // order. Answers how many ran.
    static size_t runOnce();
    // Virtual clock only: moves the clock on by the seconds, firing each
    // timer at its due time in due order (ties in scheduling order) and
    // running posted work between them. Answers how many ran; nothing moves
    // on the real clock.
    static size_t advance(double seconds);
    // Runs the loop until the predicate holds or the real time out passes,
    // sleeping while nothing is due. The virtual clock does not move. True
    // when the predicate held.
    static bool runUntil(const std::function<bool()>& done, double realTimeoutSeconds);

    // Work posted and not yet run, and timers still scheduled.
    static size_t pendingCount();
    static size_t timerCount();

private:
    friend class Timer;
    static void schedule(const std::shared_ptr<Timer>& timer);
    // Puts a repeating timer back at its next time after `after`, then fires.
    static void fireTimer(const std::shared_ptr<Timer>& timer, double due, double after);
};

// A timer on the main loop, as the run loop's timers are: it fires after its
// interval, once or repeatedly, until it is invalidated. The loop keeps it
// while it is scheduled; a one-shot timer becomes invalid once it fired.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Fire = std::function<void(Timer&)>;

    // A repeating interval is at least 0.1 ms, so a timer cannot starve the
    // loop; negative or not a number counts as that minimum (or 0 for one
    // shot). An endless interval never comes due.
    static std::shared_ptr<Timer> schedule(double interval, bool repeats, Fire fire);
    // The same, for the default mode only: while the loop is in another
    // mode the timer waits, and fires once the mode is Default again.
    static std::shared_ptr<Timer> scheduleInDefaultMode(double interval, bool repeats, Fire fire);

    // Thread-safe; the timer does not fire again.
    void invalidate();
    bool isValid() const;
    double interval() const { return _interval; }
    bool repeats() const { return _repeats; }
    bool defaultModeOnly() const { return _defaultModeOnly; }
    // When it fires next, on the loop's clock.
    double fireDate() const;

    Timer(double interval, bool repeats, Fire fire);

private:
    friend class MainLoop;
    static std::shared_ptr<Timer> scheduleIn(double interval, bool repeats, Fire fire, bool defaultModeOnly);
    double _interval;
    bool _repeats;
    Fire _fire;
    bool _defaultModeOnly = false;
    // Guarded by the loop's lock.
    double _due = 0.0;
    bool _valid = true;
};

} // namespace plat
