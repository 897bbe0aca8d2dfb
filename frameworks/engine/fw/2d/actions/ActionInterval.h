// The base of every action that runs over a span of time, which turns the
// frame deltas into a progress between 0 and 1 handed to update, and the
// actions that compose time: Sequence (one after another), Spawn (two at
// once), DelayTime (a wait) and ExtraAction (the empty filler of a one-action
// sequence or spawn), and Speed (another interval action at a multiple of the
// frame time).
#pragma once

#include "2d/Action.h"
#include "base/fwVector.h"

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

// Does nothing, takes no time and is done at once.
class ExtraAction : public FiniteTimeAction {
public:
    static ExtraAction* create();

    ExtraAction* clone() const override;
    ExtraAction* reverse() const override;
    void update(float time) override {}
    void step(float dt) override {}

protected:
    ExtraAction() = default;
};

// Runs the first action, then the second. Longer chains nest to the left:
// (((a, b), c), d).
class Sequence : public ActionInterval {
public:
    // A null-terminated list: Sequence::create(a, b, c, nullptr). Null when
    // the first action is missing; one action is padded with an ExtraAction.
    static Sequence* create(FiniteTimeAction* action1, ...) __attribute__((sentinel));
    // Null for an empty vector.
    static Sequence* create(const Vector<FiniteTimeAction*>& arrayOfActions);
    static Sequence* createWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo);

    bool init(const Vector<FiniteTimeAction*>& arrayOfActions);
    // False (after a log) when either action is missing.
    bool initWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo);

    Sequence* clone() const override;
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    // Public so that scripts can make one with "new" (no init runs).
    Sequence() = default;

protected:
    ~Sequence() override;

    FiniteTimeAction* _actions[2] = {nullptr, nullptr};
    // The first action's share of the whole duration.
    float _split = 0.0f;
    // Which action was updated last: -1 none, 0 the first, 1 the second.
    int _last = -1;
};

// Runs two actions side by side; the shorter one is padded with a wait so
// that both end together.
class Spawn : public ActionInterval {
public:
    // A null-terminated list, as Sequence::create.
    static Spawn* create(FiniteTimeAction* action1, ...) __attribute__((sentinel));
    static Spawn* create(const Vector<FiniteTimeAction*>& arrayOfActions);
    static Spawn* createWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2);

    bool init(const Vector<FiniteTimeAction*>& arrayOfActions);
    // False (after a log) when either action is missing.
    bool initWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2);

    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

    // Public so that scripts can make one with "new" (no init runs).
    Spawn() = default;

protected:
    ~Spawn() override;

    FiniteTimeAction* _one = nullptr;
    FiniteTimeAction* _two = nullptr;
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

// Runs an interval action at a multiple of the frame time.
class Speed : public Action {
public:
    // Null (after a log) when the action is missing.
    static Speed* create(ActionInterval* action, float speed);
    bool initWithAction(ActionInterval* action, float speed);

    float getSpeed() const { return _speed; }
    void setSpeed(float speed) { _speed = speed; }
    ActionInterval* getInnerAction() const { return _innerAction; }
    // Retains the new action and releases the old one; null is allowed.
    void setInnerAction(ActionInterval* action);

    Speed* clone() const override;
    Speed* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    // Without an inner action there is nothing left to run: done.
    bool isDone() const override;

    // Public so that scripts can make one with "new" (no init runs).
    Speed() = default;

protected:
    ~Speed() override;

    float _speed = 0.0f;
    ActionInterval* _innerAction = nullptr;
};

} // namespace fw
