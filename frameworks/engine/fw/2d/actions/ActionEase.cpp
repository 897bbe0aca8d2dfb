/*
 * Runs an inner interval action on an altered time. An ease takes the inner action's duration and
 * a reference to it, then forwards start, update and stop, and the concrete classes differ in the
 * curve that update applies before handing the time on. Clone and reverse build a new ease over a
 * clone or reverse of the inner action, so an ease without one gives null for both. The bodies of
 * the curve templates live here and not in the header, which is why the list of instantiations has
 * to cover each concrete ease built on them.
 */
#include "2d/actions/ActionEase.h"

#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "base/fwMacros.h"

namespace fw {

// ---------------------------------------------------------------- ActionEase

ActionEase::~ActionEase()
{
    // Balances the retain in initWithAction.
    FW_SAFE_RELEASE(_inner);
}

bool ActionEase::initWithAction(ActionInterval* action)
{
    if (!action) {
        return false;
    }
    // The ease lasts as long as the action it wraps, so both reach time 1 together and only the
    // pace in between changes.
    ActionInterval::initWithDuration(action->getDuration());
    // Retained before the old inner action is released: if the same action is passed in again,
    // releasing first could destroy it while it is still needed.
    action->retain();
    FW_SAFE_RELEASE(_inner);
    _inner = action;
    return true;
}

void ActionEase::startWithTarget(Node* target)
{
    if (!target || !_inner) {
        log("ActionEase::startWithTarget error: target or _inner is nullptr!");
        // Filed under the node all the same, so that the manager can drop it
        // once it reports done instead of keeping it for ever.
        if (target) {
            _originalTarget = target;
        }
        return;
    }
    // The base start comes first because the next line passes on _target, not the parameter, and
    // so relies on it being set.
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(_target);
}

void ActionEase::stop()
{
    // An ease made without init, or one whose start was refused for want of an inner action, can
    // still be stopped.
    if (_inner) {
        _inner->stop();
    }
    ActionInterval::stop();
}

void ActionEase::update(float time)
{
    updateInner(time);
}

// ---------------------------------------------------------------- EaseRateAction

EaseRateAction* EaseRateAction::create(ActionInterval* action, float rate)
{
    return createInitialized<EaseRateAction>(&EaseRateAction::initWithAction, action, rate);
}

bool EaseRateAction::initWithAction(ActionInterval* action, float rate)
{
    // The rate is stored only once the base has accepted the action, so a failed init leaves the
    // old rate in place.
    if (!ActionEase::initWithAction(action)) {
        return false;
    }
    _rate = rate;
    return true;
}

// ---------------------------------------------------------------- EaseElastic

bool EaseElastic::initWithAction(ActionInterval* action, float period)
{
    if (!ActionEase::initWithAction(action)) {
        return false;
    }
    _period = period;
    return true;
}

// ---------------------------------------------------------------- the curve families

template <class Self, class Reverse, float (*Curve)(float)>
Self* EaseCurveAction<Self, Reverse, Curve>::create(ActionInterval* action)
{
    // Naming a member of Self needs the complete class, but Self is still incomplete where the
    // header derives it from this template. That is why the body is here.
    return createInitialized<Self>(&Self::initWithAction, action);
}

template <class Self, class Reverse, float (*Curve)(float)>
ActionEase* EaseCurveAction<Self, Reverse, Curve>::clone() const
{
    // If the inner action cannot be copied, its clone is null, initWithAction refuses it and the
    // result is null, not an ease around nothing.
    return _inner ? Self::create(_inner->clone()) : nullptr;
}

template <class Self, class Reverse, float (*Curve)(float)>
ActionEase* EaseCurveAction<Self, Reverse, Curve>::reverse() const
{
    // For a swapped pair such as EaseSineIn and EaseSineOut, the reverse applies the opposite
    // curve to the reversed inner action: a move that started slowly ends slowly when run back.
    return _inner ? Reverse::create(_inner->reverse()) : nullptr;
}

template <class Self, class Reverse, float (*Curve)(float, float)>
Self* EaseRateCurveAction<Self, Reverse, Curve>::create(ActionInterval* action, float rate)
{
    return createInitialized<Self>(&Self::initWithAction, action, rate);
}

template <class Self, class Reverse, float (*Curve)(float, float)>
ActionEase* EaseRateCurveAction<Self, Reverse, Curve>::clone() const
{
    return _inner ? Self::create(_inner->clone(), _rate) : nullptr;
}

template <class Self, class Reverse, float (*Curve)(float, float)>
ActionEase* EaseRateCurveAction<Self, Reverse, Curve>::reverse() const
{
    // A rate of 2 becomes 0.5, and reversing that ease again brings back 2.
    return _inner ? Reverse::create(_inner->reverse(), 1.0f / _rate) : nullptr;
}

template <class Self, class Reverse, float (*Curve)(float, float)>
Self* EaseElasticCurveAction<Self, Reverse, Curve>::create(ActionInterval* action, float period)
{
    return createInitialized<Self>(&Self::initWithAction, action, period);
}

template <class Self, class Reverse, float (*Curve)(float, float)>
ActionEase* EaseElasticCurveAction<Self, Reverse, Curve>::clone() const
{
    // The period is passed on explicitly, since create would otherwise fall back to the default
    // and a value set with setPeriod would be lost.
    return _inner ? Self::create(_inner->clone(), _period) : nullptr;
}

template <class Self, class Reverse, float (*Curve)(float, float)>
ActionEase* EaseElasticCurveAction<Self, Reverse, Curve>::reverse() const
{
    return _inner ? Reverse::create(_inner->reverse(), _period) : nullptr;
}

// Every concrete ease is built here, where all of them are complete.
template class EaseRateCurveAction<EaseIn, EaseIn, tweenfunc::easeIn>;
// The arguments must match the base class named in the header exactly. A different pairing would
// instantiate an unrelated class and leave the real one without its create, clone and reverse at
// link time. A new curve ease needs its own line here for the same reason.
template class EaseRateCurveAction<EaseOut, EaseOut, tweenfunc::easeOut>;
template class EaseRateCurveAction<EaseInOut, EaseInOut, tweenfunc::easeInOut>;
template class EaseCurveAction<EaseExponentialIn, EaseExponentialOut, tweenfunc::expoEaseIn>;
template class EaseCurveAction<EaseExponentialOut, EaseExponentialIn, tweenfunc::expoEaseOut>;
template class EaseCurveAction<EaseExponentialInOut, EaseExponentialInOut, tweenfunc::expoEaseInOut>;
template class EaseCurveAction<EaseSineIn, EaseSineOut, tweenfunc::sineEaseIn>;
template class EaseCurveAction<EaseSineOut, EaseSineIn, tweenfunc::sineEaseOut>;
template class EaseCurveAction<EaseSineInOut, EaseSineInOut, tweenfunc::sineEaseInOut>;
template class EaseElasticCurveAction<EaseElasticIn, EaseElasticOut, tweenfunc::elasticEaseIn>;
template class EaseElasticCurveAction<EaseElasticOut, EaseElasticIn, tweenfunc::elasticEaseOut>;
template class EaseElasticCurveAction<EaseElasticInOut, EaseElasticInOut, tweenfunc::elasticEaseInOut>;
template class EaseCurveAction<EaseBounceIn, EaseBounceOut, tweenfunc::bounceEaseIn>;
template class EaseCurveAction<EaseBounceOut, EaseBounceIn, tweenfunc::bounceEaseOut>;
template class EaseCurveAction<EaseBounceInOut, EaseBounceInOut, tweenfunc::bounceEaseInOut>;
template class EaseCurveAction<EaseBackIn, EaseBackOut, tweenfunc::backEaseIn>;
template class EaseCurveAction<EaseBackOut, EaseBackIn, tweenfunc::backEaseOut>;
template class EaseCurveAction<EaseBackInOut, EaseBackInOut, tweenfunc::backEaseInOut>;
// From here on each class is its own reverse: the inner action is reversed but the curve stays, so
// an ease that starts slowly also starts slowly on the way back.
template class EaseCurveAction<EaseQuadraticActionIn, EaseQuadraticActionIn, tweenfunc::quadEaseIn>;
template class EaseCurveAction<EaseQuadraticActionOut, EaseQuadraticActionOut, tweenfunc::quadEaseOut>;
template class EaseCurveAction<EaseQuadraticActionInOut, EaseQuadraticActionInOut, tweenfunc::quadEaseInOut>;
template class EaseCurveAction<EaseQuarticActionIn, EaseQuarticActionIn, tweenfunc::quartEaseIn>;
template class EaseCurveAction<EaseQuarticActionOut, EaseQuarticActionOut, tweenfunc::quartEaseOut>;
template class EaseCurveAction<EaseQuarticActionInOut, EaseQuarticActionInOut, tweenfunc::quartEaseInOut>;
template class EaseCurveAction<EaseQuinticActionIn, EaseQuinticActionIn, tweenfunc::quintEaseIn>;
template class EaseCurveAction<EaseQuinticActionOut, EaseQuinticActionOut, tweenfunc::quintEaseOut>;
template class EaseCurveAction<EaseQuinticActionInOut, EaseQuinticActionInOut, tweenfunc::quintEaseInOut>;
template class EaseCurveAction<EaseCircleActionIn, EaseCircleActionIn, tweenfunc::circEaseIn>;
template class EaseCurveAction<EaseCircleActionOut, EaseCircleActionOut, tweenfunc::circEaseOut>;
template class EaseCurveAction<EaseCircleActionInOut, EaseCircleActionInOut, tweenfunc::circEaseInOut>;
template class EaseCurveAction<EaseCubicActionIn, EaseCubicActionIn, tweenfunc::cubicEaseIn>;
template class EaseCurveAction<EaseCubicActionOut, EaseCubicActionOut, tweenfunc::cubicEaseOut>;
template class EaseCurveAction<EaseCubicActionInOut, EaseCubicActionInOut, tweenfunc::cubicEaseInOut>;

// ---------------------------------------------------------------- EaseBezierAction

EaseBezierAction* EaseBezierAction::create(ActionInterval* action)
{
    return createInitialized<EaseBezierAction>(&EaseBezierAction::initWithAction, action);
}

// The values are read afresh at each update, so a change during a run shows from the next step on.
void EaseBezierAction::setBezierParamer(float p0, float p1, float p2, float p3)
{
    _p0 = p0;
    _p1 = p1;
    _p2 = p2;
    _p3 = p3;
}

EaseBezierAction* EaseBezierAction::clone() const
{
    EaseBezierAction* ret = _inner ? create(_inner->clone()) : nullptr;
    // A new ease has all four values at 0, so they are copied over separately, and only when
    // create gave an object.
    if (ret) {
        ret->setBezierParamer(_p0, _p1, _p2, _p3);
    }
    return ret;
}

EaseBezierAction* EaseBezierAction::reverse() const
{
    EaseBezierAction* ret = _inner ? create(_inner->reverse()) : nullptr;
    if (ret) {
        ret->setBezierParamer(_p3, _p2, _p1, _p0);
    }
    return ret;
}

void EaseBezierAction::update(float time)
{
    // The curve starts at _p0 and ends at _p3, so 0 and 1 there take the inner action from its
    // start to its end. With 0, 0, 1, 1 a time of 0.25 becomes 0.15625 and 0.5 stays 0.5. With all
    // four left at 0 the inner action is held at time 0 throughout.
    updateInner(tweenfunc::bezieratFunction(_p0, _p1, _p2, _p3, time));
}

} // namespace fw
