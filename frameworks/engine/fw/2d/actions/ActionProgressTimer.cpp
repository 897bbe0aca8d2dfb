/*
 * Drives a progress timer by straight-line interpolation between two stored percentages.
 * ProgressTo fills in its starting value when it is attached to a target, so startWithTarget has
 * to run before update, while ProgressFromTo has both ends from initialisation and needs nothing
 * from the node beforehand. Both look the timer up again on each update.
 */
#include "2d/actions/ActionProgressTimer.h"

#include "2d/nodes/ProgressTimer.h"
#include "base/fwCreate.h"

namespace fw {

namespace {

// A null target and a node of another type both give null, so the callers need just one test.
ProgressTimer* timerOf(Node* target)
{
    return dynamic_cast<ProgressTimer*>(target);
}

} // namespace

// ---------------------------------------------------------------- ProgressTo

ProgressTo* ProgressTo::create(float duration, float percent)
{
    return createInitialized<ProgressTo>(&ProgressTo::initWithDuration, duration, percent);
}

bool ProgressTo::initWithDuration(float duration, float percent)
{
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _to = percent;
    return true;
}

ProgressTo* ProgressTo::clone() const
{
    // The captured start is not passed on; the copy reads its own when it is started.
    return ProgressTo::create(_duration, _to);
}

void ProgressTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (ProgressTimer* timer = timerOf(target)) {
        _from = timer->getPercentage();
    }
}

void ProgressTo::update(float time)
{
    if (ProgressTimer* timer = timerOf(_target)) {
        // From 20 to 80, progress 0.25 gives 20 + 60 * 0.25 = 35.
        timer->setPercentage(_from + (_to - _from) * time);
    }
}

// ---------------------------------------------------------------- ProgressFromTo

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercentage, float toPercentage)
{
    return createInitialized<ProgressFromTo>(&ProgressFromTo::initWithDuration, duration, fromPercentage, toPercentage);
}

bool ProgressFromTo::initWithDuration(float duration, float fromPercentage, float toPercentage)
{
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _from = fromPercentage;
    _to = toPercentage;
    return true;
}

ProgressFromTo* ProgressFromTo::clone() const
{
    return ProgressFromTo::create(_duration, _from, _to);
}

ProgressFromTo* ProgressFromTo::reverse() const
{
    return ProgressFromTo::create(_duration, _to, _from);
}

void ProgressFromTo::update(float time)
{
    if (ProgressTimer* timer = timerOf(_target)) {
        timer->setPercentage(_from + (_to - _from) * time);
    }
}

} // namespace fw
