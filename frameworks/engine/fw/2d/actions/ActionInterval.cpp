/*
 * Runs actions that take time and builds larger ones out of them. ActionInterval::step adds up the
 * elapsed time, turns it into a progress from 0 to 1 and hands that to the virtual update.
 * Sequence rescales the progress for one of its two children, Spawn passes it unchanged to both,
 * and Speed instead scales the time step and forwards it to its inner action. Longer lists become
 * nested pairs, so the composites only ever deal with two children, which they retain and later
 * release. Starting on a target has to come before updating, and stopping is passed down to the
 * children.
 */
#include "2d/actions/ActionInterval.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdarg>

#include "base/RefAssign.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "base/fwMacros.h"

namespace fw {

namespace {

// The left-nested chain of a null-terminated argument list: (((a, b), c), d).
template <class Composite>
Composite* chainFromList(FiniteTimeAction* first, va_list params)
{
    // The arguments carry no count, so a null pointer marks the end: without it va_arg would read
    // past the last argument. A null first action means an empty list and gives null.
    if (!first) {
        return nullptr;
    }
    FiniteTimeAction* next = va_arg(params, FiniteTimeAction*);
    if (!next) {
        // A lone action is paired with a filler, so that the caller still gets a Composite and not
        // the bare action.
        return Composite::createWithTwoActions(first, ExtraAction::create());
    }
    FiniteTimeAction* chain = first;
    while (next) {
        // For a, b, c the first round makes (a, b) and the second ((a, b), c).
        chain = Composite::createWithTwoActions(chain, next);
        next = va_arg(params, FiniteTimeAction*);
    }
    // The cast holds because the loop has run at least once, so chain is the result of
    // createWithTwoActions and no longer the first action.
    return static_cast<Composite*>(chain);
}

// The same chain from a vector, the outermost pair initialising `self`.
template <class Composite>
bool initChain(Composite* self, const Vector<FiniteTimeAction*>& actions)
{
    const ptrdiff_t count = actions.size();
    if (count == 0) {
        return false;
    }
    if (count == 1) {
        return self->initWithTwoActions(actions.at(0), ExtraAction::create());
    }
    FiniteTimeAction* chain = actions.at(0);
    // Stops one short of the end, as the last action is paired with the chain in `self`. For a, b,
    // c this builds (a, b) and leaves c; for two actions it does not run at all.
    for (ptrdiff_t i = 1; i < count - 1; ++i) {
        chain = Composite::createWithTwoActions(chain, actions.at(i));
    }
    return self->initWithTwoActions(chain, actions.at(count - 1));
}

} // namespace

// ---------------------------------------------------------------- ActionInterval

bool ActionInterval::initWithDuration(float duration)
{
    // The lower limit keeps a zero or negative duration from becoming a zero or negative divisor
    // in step.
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

void ActionInterval::step(float dt)
{
    // The first step ignores its dt, so the run begins at progress 0 however long the frame before
    // it took. With a duration of 1 and steps of 0.1 the progress goes 0, 0.1, 0.2.
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0.0f;
    } else {
        _elapsed += dt;
    }
    // A duration stored as 0 gives 0 / 0: not a number, which the clamp
    // turns into 1, so such an action completes.
    const float t = _elapsed / _duration;
    // The overshoot of the last frame is cut off: 1.05 seconds into a one-second action still
    // gives exactly 1. The test for not-a-number comes first, because std::clamp is not meant to
    // be given one.
    update(std::isnan(t) ? 1.0f : std::clamp(t, 0.0f, 1.0f));
}

bool ActionInterval::isDone() const
{
    // Looks at the elapsed time, which only step advances. Calling update(1.0f) from outside
    // brings an action to its end state without making it report done.
    return _elapsed >= _duration;
}

// ---------------------------------------------------------------- ExtraAction

ExtraAction* ExtraAction::create()
{
    return autoreleased(new (std::nothrow) ExtraAction());
}

ExtraAction* ExtraAction::clone() const
{
    return ExtraAction::create();
}

ExtraAction* ExtraAction::reverse() const
{
    return ExtraAction::create();
}

// ---------------------------------------------------------------- Sequence

Sequence::~Sequence()
{
    FW_SAFE_RELEASE(_actions[0]);
    FW_SAFE_RELEASE(_actions[1]);
}

Sequence* Sequence::create(FiniteTimeAction* action1, ...)
{
    va_list params;
    va_start(params, action1);
    Sequence* ret = chainFromList<Sequence>(action1, params);
    va_end(params);
    return ret;
}

Sequence* Sequence::create(const Vector<FiniteTimeAction*>& arrayOfActions)
{
    return createInitialized<Sequence>(&Sequence::init, arrayOfActions);
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo)
{
    return createInitialized<Sequence>(&Sequence::initWithTwoActions, actionOne, actionTwo);
}

bool Sequence::init(const Vector<FiniteTimeAction*>& arrayOfActions)
{
    return initChain(this, arrayOfActions);
}

bool Sequence::initWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo)
{
    // Checked before anything is changed, so a refused call leaves the earlier pair and duration
    // in place.
    if (!actionOne || !actionTwo) {
        log("Sequence::initWithTwoActions error: action is nullptr!!");
        return false;
    }
    ActionInterval::initWithDuration(actionOne->getDuration() + actionTwo->getDuration());
    // Retained before the old pair goes: a re-initialisation may pass them again.
    actionOne->retain();
    actionTwo->retain();
    FW_SAFE_RELEASE(_actions[0]);
    FW_SAFE_RELEASE(_actions[1]);
    _actions[0] = actionOne;
    _actions[1] = actionTwo;
    return true;
}

Sequence* Sequence::clone() const
{
    if (!_actions[0] || !_actions[1]) {
        return nullptr;
    }
    // The children are cloned as well, so the two sequences can run at the same time without
    // sharing progress.
    return Sequence::create(_actions[0]->clone(), _actions[1]->clone(), nullptr);
}

Sequence* Sequence::reverse() const
{
    if (!_actions[0] || !_actions[1]) {
        return nullptr;
    }
    // Both the order and the children are reversed: a then b becomes b reversed, then a reversed.
    // In a nested chain the same happens at every level. A child whose reverse is null makes
    // initWithTwoActions refuse the pair.
    return Sequence::createWithTwoActions(_actions[1]->reverse(), _actions[0]->reverse());
}

void Sequence::startWithTarget(Node* target)
{
    if (!target) {
        log("Sequence::startWithTarget error: target is nullptr!");
        return;
    }
    if (!_actions[0] || !_actions[1]) {
        log("Sequence::startWithTarget error: _actions[0] or _actions[1] is nullptr!");
        // Filed under the node all the same: the manager finds it there to
        // drop it once it reports done, instead of stopping it every frame.
        _originalTarget = target;
        return;
    }
    if (_duration > FLT_EPSILON) {
        // The share of the run that belongs to the first action: with 1 and 3 seconds it is 0.25.
        // When both durations are 0 the total is just FLT_EPSILON, and _split keeps the value it
        // had.
        _split = _actions[0]->getDuration() / _duration;
    }
    ActionInterval::startWithTarget(target);
    // -1 stands for no child started yet; after that it is the index of the child updated last.
    _last = -1;
}

void Sequence::stop()
{
    // Only the child reached last can still be running: update stops the first one before it goes
    // on to the second. In a forward run this is also where the second child gets its stop.
    if (_last != -1 && _actions[_last]) {
        _actions[_last]->stop();
    }
    ActionInterval::stop();
}

void Sequence::update(float t)
{
    // Children are started on the target as the progress reaches them.
    if (!_target || !_actions[0] || !_actions[1]) {
        return;
    }
    // Maps the overall progress to that of one child. With a split of 0.25, t = 0.1 gives the
    // first child 0.4, and t = 0.625 gives the second 0.375 / 0.75 = 0.5. The comparisons with 0
    // and 1 keep a child of zero duration from causing a division by zero.
    int found = 0;
    float newT = 0.0f;
    if (t < _split) {
        newT = _split != 0.0f ? t / _split : 1.0f;
    } else {
        found = 1;
        newT = _split == 1.0f ? 1.0f : (t - _split) / (1.0f - _split);
    }

    if (found == 1) {
        if (_last == -1) {
            // The first action was jumped over: it still runs, completes and stops.
            _actions[0]->startWithTarget(_target);
            _actions[0]->update(1.0f);
            _actions[0]->stop();
        } else if (_last == 0) {
            // The last frame may have left the first action short of its end, at 0.97 say. It is
            // completed and stopped here before the second starts.
            _actions[0]->update(1.0f);
            _actions[0]->stop();
        }
    } else if (_last == 1) {
        // Time went backwards (a reversing wrapper): undo the second action.
        _actions[1]->update(0.0f);
        _actions[1]->stop();
    }

    // Keeps an instant child from acting again in each later frame. An interval child is driven
    // through update alone, which does not advance its elapsed time, so it normally does not leave
    // here.
    if (found == _last && _actions[found]->isDone()) {
        return;
    }
    if (found != _last) {
        // Starting this late, and after the other child has been settled above, lets an action
        // that reads the node when it starts see the state its predecessor left.
        _actions[found]->startWithTarget(_target);
    }
    _actions[found]->update(newT);
    _last = found;
}

// ---------------------------------------------------------------- Spawn

Spawn::~Spawn()
{
    FW_SAFE_RELEASE(_one);
    FW_SAFE_RELEASE(_two);
}

Spawn* Spawn::create(FiniteTimeAction* action1, ...)
{
    va_list params;
    va_start(params, action1);
    Spawn* ret = chainFromList<Spawn>(action1, params);
    va_end(params);
    return ret;
}

Spawn* Spawn::create(const Vector<FiniteTimeAction*>& arrayOfActions)
{
    return createInitialized<Spawn>(&Spawn::init, arrayOfActions);
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2)
{
    return createInitialized<Spawn>(&Spawn::initWithTwoActions, action1, action2);
}

bool Spawn::init(const Vector<FiniteTimeAction*>& arrayOfActions)
{
    return initChain(this, arrayOfActions);
}

bool Spawn::initWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2)
{
    if (!action1 || !action2) {
        log("Spawn::initWithTwoActions error: action is nullptr!");
        return false;
    }
    const float d1 = action1->getDuration();
    const float d2 = action2->getDuration();
    ActionInterval::initWithDuration(std::max(d1, d2));

    // The shorter one waits at its end so that both finish together.
    FiniteTimeAction* one = action1;
    FiniteTimeAction* two = action2;
    // update gives both children the same progress, so their durations have to match. With 1 and 3
    // seconds, the first is wrapped in a sequence with a delay of 2 seconds, and at progress 1/3
    // its own action is complete.
    if (d1 > d2) {
        two = Sequence::createWithTwoActions(action2, DelayTime::create(d1 - d2));
    } else if (d1 < d2) {
        one = Sequence::createWithTwoActions(action1, DelayTime::create(d2 - d1));
    }
    if (!one || !two) {
        return false;
    }
    // The new pair may include a child already held, so both are retained before the old ones are
    // released.
    one->retain();
    two->retain();
    FW_SAFE_RELEASE(_one);
    FW_SAFE_RELEASE(_two);
    _one = one;
    _two = two;
    return true;
}

Spawn* Spawn::clone() const
{
    if (!_one || !_two) {
        return nullptr;
    }
    // These are the children after padding, so the durations of the clones already match, apart
    // from rounding.
    return Spawn::createWithTwoActions(_one->clone(), _two->clone());
}

Spawn* Spawn::reverse() const
{
    if (!_one || !_two) {
        return nullptr;
    }
    // In a padded child the delay comes first after reversing, so the shorter action now starts
    // late and ends together with the longer one. That mirrors the forward timing.
    return Spawn::createWithTwoActions(_one->reverse(), _two->reverse());
}

void Spawn::startWithTarget(Node* target)
{
    if (!target) {
        log("Spawn::startWithTarget error: target is nullptr!");
        return;
    }
    if (!_one || !_two) {
        log("Spawn::startWithTarget error: _one or _two is nullptr!");
        _originalTarget = target; // as for an empty sequence
        return;
    }
    ActionInterval::startWithTarget(target);
    // Both start at once, unlike the children of a sequence, so each sees the node as it was
    // before either has updated it.
    _one->startWithTarget(target);
    _two->startWithTarget(target);
}

void Spawn::stop()
{
    if (_one) {
        _one->stop();
    }
    if (_two) {
        _two->stop();
    }
    ActionInterval::stop();
}

void Spawn::update(float time)
{
    if (_one) {
        // The order counts when both children write the same property of the node: the second
        // one's value stays.
        _one->update(time);
    }
    if (_two) {
        _two->update(time);
    }
}

// ---------------------------------------------------------------- DelayTime

DelayTime* DelayTime::create(float duration)
{
    return createInitialized<DelayTime>(&DelayTime::initWithDuration, duration);
}

DelayTime* DelayTime::clone() const
{
    return DelayTime::create(_duration);
}

// Waiting is the same in either direction, so the reverse is a delay of equal length.
DelayTime* DelayTime::reverse() const
{
    return DelayTime::create(_duration);
}

// ---------------------------------------------------------------- Speed

Speed::~Speed()
{
    FW_SAFE_RELEASE(_innerAction);
}

Speed* Speed::create(ActionInterval* action, float speed)
{
    return createInitialized<Speed>(&Speed::initWithAction, action, speed);
}

bool Speed::initWithAction(ActionInterval* action, float speed)
{
    if (!action) {
        log("Speed::initWithAction error: action is nullptr!");
        return false;
    }
    // Retained first, in case the same action is passed again and this object holds the last
    // reference to it.
    action->retain();
    FW_SAFE_RELEASE(_innerAction);
    _innerAction = action;
    _speed = speed;
    return true;
}

void Speed::setInnerAction(ActionInterval* action)
{
    // Null is accepted here, unlike in initWithAction: stepping then does nothing and isDone
    // answers true. The new action is not started by this call; startWithTarget does that, so the
    // swap belongs before the start.
    if (_innerAction == action) {
        return;
    }
    assignRetained(_innerAction, action);
}

Speed* Speed::clone() const
{
    if (!_innerAction) {
        return nullptr;
    }
    // The inner action is cloned too, since its elapsed time could not be shared by two running
    // wrappers.
    return Speed::create(_innerAction->clone(), _speed);
}

Speed* Speed::reverse() const
{
    if (!_innerAction) {
        return nullptr;
    }
    // Only the inner action is turned round; the speed keeps its value and sign.
    return Speed::create(_innerAction->reverse(), _speed);
}

void Speed::startWithTarget(Node* target)
{
    if (!target || !_innerAction) {
        log("Speed::startWithTarget error: target(%p) or _innerAction(%p) is nullptr!", static_cast<void*>(target),
            static_cast<void*>(_innerAction));
        // Filed under the node all the same: the manager finds it there to
        // drop it, as it reports done at once, instead of stopping it every frame.
        if (target) {
            _originalTarget = target;
        }
        return;
    }
    Action::startWithTarget(target);
    _innerAction->startWithTarget(target);
}

void Speed::stop()
{
    if (_innerAction) {
        _innerAction->stop();
    }
    Action::stop();
}

void Speed::step(float dt)
{
    if (_innerAction) {
        // Scaling the step changes the pace without touching the inner duration: at speed 2 a step
        // of 0.1 counts as 0.2, and a 4-second action takes about 2 seconds. Speed 0 holds it
        // still. With a negative speed ActionInterval::step counts the elapsed time down, so the
        // end is not reached.
        _innerAction->step(dt * _speed);
    }
}

bool Speed::isDone() const
{
    // Without an inner action there is nothing to wait for, so it counts as done and can be
    // dropped.
    return !_innerAction || _innerAction->isDone();
}

} // namespace fw
