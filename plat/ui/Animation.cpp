/*
 * Applies changes at once and records the time span in which they count as animating. Completions
 * are left to the main loop, while inFlight() reports the spans not yet over.
 */
#include "plat/ui/Animation.h"

#include <algorithm>
#include <cmath>

#include "plat/MainLoop.h"

namespace plat::ui {

namespace {

std::vector<Animation::Record>& records()
{
    static auto* const list = new std::vector<Animation::Record>(); // never destroyed: callable from exit handlers
    return *list;
}

double checked(double seconds)
{
    // Negative, infinite and NaN times become 0.
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
}

} // namespace

void Animation::run(double duration, double delay, const std::function<void()>& changes,
                    std::function<void(bool)> completion)
{
    // The start is taken before the changes run, so the time they take does not shift it.
    const Record record{MainLoop::now(), checked(delay), checked(duration)};
    if (changes) {
        changes();
    }
    auto& list = records();
    const double now = record.start;
    // Finished records are dropped here, which keeps the list from growing with each run.
    list.erase(std::remove_if(list.begin(), list.end(), [now](const Record& r) { return r.end() <= now; }), list.end());
    list.push_back(record);
    if (completion) {
        MainLoop::postDelayed(record.delay + record.duration,
                              [completion = std::move(completion)]() { completion(true); });
    }
}

std::vector<Animation::Record> Animation::inFlight()
{
    const double now = MainLoop::now();
    std::vector<Record> out;
    for (const Record& r : records()) {
        if (r.end() > now) {
            out.push_back(r);
        }
    }
    return out;
}

void Animation::reset()
{
    // Completions already handed to the main loop are not withdrawn.
    records().clear();
}

} // namespace plat::ui
