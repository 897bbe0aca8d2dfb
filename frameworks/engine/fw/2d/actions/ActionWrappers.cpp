/*
 * Wraps an action, or a callback, in an interval action that decides when, how often, in which
 * direction or on which node it runs. The inner action is held by a retained pointer that the
 * destructor releases. Starting a wrapper starts the inner action too, and progress is then
 * translated on its way in: Repeat cuts it into runs, ReverseTime flips it, TargetedAction passes
 * it on unchanged. RepeatForever has no overall progress, so it works in step, on elapsed time.
 * Clones copy the inner action, so that a wrapper and its clone do not share a running one.
 */
#include "2d/actions/ActionWrappers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include "2d/Node.h"
#include "2d/actions/ActionInstant.h"
#include "base/RefAssign.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "base/fwMacros.h"

namespace fw {

// ---------------------------------------------------------------- Repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times)
{
    return createInitialized<Repeat>(&Repeat::initWithAction, action, times);
}

Repeat::~Repeat()
{
    FW_SAFE_RELEASE(_innerAction);
}

bool Repeat::initWithAction(FiniteTimeAction* action, unsigned int times)
{
    if (!action) {
        return false;
    }
    ActionInterval::initWithDuration(action->getDuration() * static_cast<float>(times));
    _times = times;
    // Retained before the old one is released, so that passing the action already held cannot free
    // it in between.
    action->retain();
    FW_SAFE_RELEASE(_innerAction);
    _innerAction = action;
    _actionInstant = dynamic_cast<ActionInstant*>(action) != nullptr;
    _total = 0;
    return true;
}

void Repeat::setInnerAction(FiniteTimeAction* action)
{
    if (_innerAction == action) {
        return;
    }
    assignRetained(_innerAction, action);
}

Repeat* Repeat::clone() const
{
    return _innerAction ? Repeat::create(_innerAction->clone(), _times) : nullptr;
}

Repeat* Repeat::reverse() const
{
    // An inner action without a reverse, such as a "to" action, returns null here, and create then
    // gives null as well.
    return _innerAction ? Repeat::create(_innerAction->reverse(), _times) : nullptr;
}

void Repeat::startWithTarget(Node* target)
{
    _total = 0;
    // With 3 runs of 2 seconds the whole lasts 6, so the first run ends at progress 2 / 6, a
    // third.
    _nextDt = _innerAction ? _innerAction->getDuration() / _duration : 0.0f;
    ActionInterval::startWithTarget(target);
    if (_innerAction) {
        _innerAction->startWithTarget(target);
    }
}

void Repeat::stop()
{
    if (_innerAction) {
        _innerAction->stop();
    }
    ActionInterval::stop();
}

void Repeat::update(float dt)
{
    if (!_innerAction) {
        return;
    }
    const float share = _innerAction->getDuration() / _duration;
    if (dt < _nextDt) {
        // Multiplying by the count and dropping the whole part gives the progress within the run:
        // 3 runs at 0.25 give 0.75, and at 0.5 they give 1.5, so 0.5.
        _innerAction->update(std::fmod(static_cast<float>(_times) * dt, 1.0f));
        return;
    }
    // Finish every run whose end the progress has passed.
    while (_total < _times) {
        // Each run gets its final state before it is stopped, and the restart lets the next one
        // begin from where this one left the node. A long frame can complete several runs here:
        // with 3 runs, a jump from 0.2 to 0.7 finishes two, as _nextDt goes from 1/3 to 2/3 and
        // then to 1.
        _innerAction->update(1.0f);
        ++_total;
        _innerAction->stop();
        _innerAction->startWithTarget(_target);
        _nextDt = share * static_cast<float>(_total + 1);
        if (_nextDt > dt) {
            break;
        }
    }
    // The end of the last run is never left out.
    if (std::fabs(dt - 1.0f) < FLT_EPSILON && _total < _times) {
        // Rounding can put the last _nextDt just above 1, which leaves the loop one run short;
        // that run is completed here.
        _innerAction->update(1.0f);
        ++_total;
    }
    // An instant action gets no partial update, which would be a call beyond its count of runs.
    if (!_actionInstant) {
        if (_total == _times) {
            // The loop restarts the inner action even after its last run, so that extra start is
            // ended here.
            _innerAction->stop();
        } else {
            // The offset into the run in progress, in the whole repeat's units.
            _innerAction->update(dt - (_nextDt - share));
        }
    }
}

bool Repeat::isDone() const
{
    // With a count of zero this holds from the start, and no run takes place.
    return _total == _times;
}

// ---------------------------------------------------------------- RepeatForever

RepeatForever* RepeatForever::create(ActionInterval* action)
{
    return createInitialized<RepeatForever>(&RepeatForever::initWithAction, action);
}

RepeatForever::~RepeatForever()
{
    FW_SAFE_RELEASE(_innerAction);
}

bool RepeatForever::initWithAction(ActionInterval* action)
{
    if (!action) {
        log("RepeatForever::initWithAction error:action is nullptr!");
        return false;
    }
    // No duration is set for the wrapper, since step relies on the inner action's own clock.
    // Retaining comes before releasing in case both are the same action.
    action->retain();
    FW_SAFE_RELEASE(_innerAction);
    _innerAction = action;
    return true;
}

void RepeatForever::setInnerAction(ActionInterval* action)
{
    if (_innerAction == action) {
        return;
    }
    assignRetained(_innerAction, action);
}

RepeatForever* RepeatForever::clone() const
{
    return _innerAction ? RepeatForever::create(_innerAction->clone()) : nullptr;
}

RepeatForever* RepeatForever::reverse() const
{
    return _innerAction ? RepeatForever::create(_innerAction->reverse()) : nullptr;
}

void RepeatForever::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (_innerAction) {
        _innerAction->startWithTarget(target);
    }
}

void RepeatForever::step(float dt)
{
    if (!_innerAction) {
        return;
    }
    _innerAction->step(dt);
    if (_innerAction->isDone()) {
        // The time past the end of this run goes into the next one.
        const float innerDuration = _innerAction->getDuration();
        // Read before the restart below, which begins a new count of elapsed time. A 2 second run
        // that has reached 2.5 leaves 0.5 for the next.
        float diff = _innerAction->getElapsed() - innerDuration;
        if (diff > innerDuration) {
            // Whole runs that fit in the excess are skipped, not played: 4.5 seconds over a 2
            // second run leaves 0.5.
            diff = std::fmod(diff, innerDuration);
        }
        _innerAction->startWithTarget(_target);
        // The first step after a start only consumes the first tick.
        _innerAction->step(0.0f);
        _innerAction->step(diff);
    }
}

// ---------------------------------------------------------------- ReverseTime

ReverseTime* ReverseTime::create(FiniteTimeAction* action)
{
    if (!action) {
        return nullptr;
    }
    return createInitialized<ReverseTime>(&ReverseTime::initWithAction, action->clone());
}

ReverseTime::~ReverseTime()
{
    FW_SAFE_RELEASE(_other);
}

bool ReverseTime::initWithAction(FiniteTimeAction* action)
{
    // Calling this directly shares the action with the caller, while create passes in a copy.
    if (!action || action == _other) {
        log("ReverseTime::initWithAction error: action is null or action equal to _other");
        return false;
    }
    ActionInterval::initWithDuration(action->getDuration());
    action->retain();
    FW_SAFE_RELEASE(_other);
    _other = action;
    return true;
}

ReverseTime* ReverseTime::clone() const
{
    return _other ? ReverseTime::create(_other->clone()) : nullptr;
}

ActionInterval* ReverseTime::reverse() const
{
    return _other ? dynamic_cast<ActionInterval*>(_other->clone()) : nullptr;
}

void ReverseTime::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (_other) {
        _other->startWithTarget(target);
    }
}

void ReverseTime::stop()
{
    if (_other) {
        _other->stop();
    }
    ActionInterval::stop();
}

void ReverseTime::update(float time)
{
    if (_other) {
        // Progress 0.25 becomes 0.75, so the inner action gets its end state first and reaches its
        // start state at progress 1.
        _other->update(1 - time);
    }
}

// ---------------------------------------------------------------- TargetedAction

TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action)
{
    return createInitialized<TargetedAction>(&TargetedAction::initWithTarget, target, action);
}

TargetedAction::~TargetedAction()
{
    FW_SAFE_RELEASE(_forcedTarget);
    FW_SAFE_RELEASE(_action);
}

bool TargetedAction::initWithTarget(Node* target, FiniteTimeAction* action)
{
    if (!action) {
        log("TargetedAction::initWithTarget error: action is nullptr!");
        return false;
    }
    ActionInterval::initWithDuration(action->getDuration());
    assignRetained(_forcedTarget, target);
    action->retain();
    FW_SAFE_RELEASE(_action);
    _action = action;
    return true;
}

void TargetedAction::setForcedTarget(Node* forcedTarget)
{
    if (_forcedTarget == forcedTarget) {
        return;
    }
    // A change during a run does not move the wrapped action to the new node; startWithTarget
    // hands the node over at the next start.
    assignRetained(_forcedTarget, forcedTarget);
}

TargetedAction* TargetedAction::clone() const
{
    // The clone acts on the same node, with its own copy of the action.
    return _action ? TargetedAction::create(_forcedTarget, _action->clone()) : nullptr;
}

TargetedAction* TargetedAction::reverse() const
{
    // Checked before create, so that an action without a reverse gives null without logging an
    // error.
    FiniteTimeAction* reversed = _action ? _action->reverse() : nullptr;
    return reversed ? TargetedAction::create(_forcedTarget, reversed) : nullptr;
}

void TargetedAction::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (_action) {
        // The node passed in goes to the base class only; the wrapped action works on the forced
        // target.
        _action->startWithTarget(_forcedTarget);
    }
}

void TargetedAction::stop()
{
    if (_action) {
        _action->stop();
    }
}

void TargetedAction::update(float time)
{
    if (_action) {
        _action->update(time);
    }
}

// ---------------------------------------------------------------- ActionFloat

ActionFloat* ActionFloat::create(float duration, float from, float to, ActionFloatCallback callback)
{
    return createInitialized<ActionFloat>(&ActionFloat::initWithDuration, duration, from, to, std::move(callback));
}

bool ActionFloat::initWithDuration(float duration, float from, float to, ActionFloatCallback callback)
{
    ActionInterval::initWithDuration(duration);
    _from = from;
    _to = to;
    _callback = std::move(callback);
    return true;
}

ActionFloat* ActionFloat::clone() const
{
    return ActionFloat::create(_duration, _from, _to, _callback);
}

ActionFloat* ActionFloat::reverse() const
{
    return ActionFloat::create(_duration, _to, _from, _callback);
}

void ActionFloat::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Updates depend on this: with the span still at 0, each would pass the end value.
    _delta = _to - _from;
}

void ActionFloat::update(float delta)
{
    // Calling an empty std::function throws, so a missing callback is skipped and the action just
    // runs its duration.
    if (_callback) {
        _callback(_to - _delta * (1 - delta));
    }
}

} // namespace fw
