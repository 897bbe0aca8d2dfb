/*
 * Drives a number from one value to another and hands each step to the target when that implements
 * ActionTweenDelegate. The span is worked out in startWithTarget, so a start must come before the
 * updates.
 */
#include "2d/actions/ActionTween.h"

#include "2d/Node.h"
#include "base/fwCreate.h"

namespace fw {

ActionTween* ActionTween::create(float duration, const std::string& key, float from, float to)
{
    return createInitialized<ActionTween>(&ActionTween::initWithDuration, duration, key, from, to);
}

bool ActionTween::initWithDuration(float duration, const std::string& key, float from, float to)
{
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _key = key;
    _from = from;
    _to = to;
    return true;
}

ActionTween* ActionTween::clone() const
{
    return ActionTween::create(_duration, _key, _from, _to);
}

ActionTween* ActionTween::reverse() const
{
    return ActionTween::create(_duration, _key, _to, _from);
}

void ActionTween::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _delta = _to - _from;
}

void ActionTween::update(float time)
{
    // The cast finds out at run time whether this node takes tweens. From 10 to 30, a time of 0.25
    // passes 30 - 20 * 0.75 = 15.
    if (auto* delegate = dynamic_cast<ActionTweenDelegate*>(_target)) {
        // Counted back from the end, so the last step passes `to` exactly.
        delegate->updateTweenAction(_to - _delta * (1.0f - time), _key);
    }
}

} // namespace fw
