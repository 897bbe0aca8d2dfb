// The base of every action that runs over a span of time: turns the frame
// deltas into a progress between 0 and 1 handed to update.
#pragma once

#include "2d/Action.h"

namespace fw {

class ActionInterval : public FiniteTimeAction {
public:
    // The duration is bounded below by FLT_EPSILON, which keeps the progress
    // division away from zero.
    bool initWithDuration(float duration);

    float getElapsed() const { return _elapsed; }
    // The base has no amplitude; subclasses that need one keep their own.
    virtual void setAmplitudeRate(float amplitude) {}
    virtual float getAmplitudeRate() { return 0.0f; }

    ActionInterval* clone() const override { return nullptr; }
    ActionInterval* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    // The first step after a start applies progress 0 (its delta is dropped).
    void step(float dt) override;
    bool isDone() const override;

protected:
    ActionInterval() = default;

    float _elapsed = 0.0f;
    bool _firstTick = true;
};

// Does nothing for its duration: the pause between the steps of a sequence.
class DelayTime : public ActionInterval {
public:
    // Null when the action cannot be allocated.
    static DelayTime* create(float duration);

    void update(float time) override {}
    DelayTime* clone() const override;
    // Waiting backwards is the same wait.
    DelayTime* reverse() const override;

    // Public so that scripts can make one with "new" (no init runs).
    DelayTime() = default;
};

} // namespace fw
