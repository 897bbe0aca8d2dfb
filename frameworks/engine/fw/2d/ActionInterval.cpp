/*
 * Counts the time since the start and turns it into progress for update. The manager must call
 * startWithTarget before stepping; that also rewinds the action, so the same object can run again.
 */
#include "2d/ActionInterval.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

namespace fw {

bool ActionInterval::initWithDuration(float duration)
{
    _duration = std::max(duration, FLT_EPSILON);
    _elapsed = 0.0f;
    _firstTick = true;
    return true;
}

void ActionInterval::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0.0f;
    _firstTick = true;
}

// With a duration of 1 and steps of 0.25, the progress is 0, 0.25, 0.5, 0.75 and 1, so the fifth
// step ends it.
void ActionInterval::step(float dt)
{
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0.0f;
    } else {
        _elapsed += dt;
    }
    // A duration stored as 0 gives 0 / 0: not a number, which the clamp
    // turns into 1, so such an action completes.
    const float t = _elapsed / _duration;
    update(std::isnan(t) ? 1.0f : std::clamp(t, 0.0f, 1.0f));
}

bool ActionInterval::isDone() const
{
    // The elapsed time is not clamped, so an overshoot also counts as done.
    return _elapsed >= _duration;
}

DelayTime* DelayTime::create(float duration)
{
    auto* action = new (std::nothrow) DelayTime();
    if (action && action->initWithDuration(duration)) {
        action->autorelease();
        return action;
    }
    delete action;
    return nullptr;
}

DelayTime* DelayTime::clone() const
{
    return DelayTime::create(_duration);
}

DelayTime* DelayTime::reverse() const
{
    return DelayTime::create(_duration);
}

} // namespace fw
