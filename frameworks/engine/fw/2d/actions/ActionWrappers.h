// Interval actions that wrap another action or a function: Repeat (a fixed
// number of runs), RepeatForever (runs without end), ReverseTime (runs one
// backwards), TargetedAction (runs one on another node) and ActionFloat (a
// number going from one value to another, handed to a function).
#pragma once

#include <functional>

#include "2d/actions/ActionInterval.h"

namespace fw {

class Repeat : public ActionInterval {
public:
    // Null for a missing action.
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    bool initWithAction(FiniteTimeAction* action, unsigned int times);

    FiniteTimeAction* getInnerAction() const { return _innerAction; }
    // Replaces the repeated action; the duration, count and kind stay as
    // they were set.
    void setInnerAction(FiniteTimeAction* action);

    Repeat* clone() const override;
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float dt) override;
    // Done once every run is complete, whatever the elapsed time.
    bool isDone() const override;

    // Public so that scripts can make one with "new" (no init runs).
    Repeat() = default;
    ~Repeat() override;

protected:
    unsigned int _times = 0;
    unsigned int _total = 0;
    // The progress at which the current run ends.
    float _nextDt = 0.0f;
    bool _actionInstant = false;
    FiniteTimeAction* _innerAction = nullptr;
};

// Runs an action again and again, carrying the time past the end of one run
// into the next. Never done: it ends only when removed.
class RepeatForever : public ActionInterval {
public:
    // Null (after a log) for a missing action.
    static RepeatForever* create(ActionInterval* action);
    bool initWithAction(ActionInterval* action);

    ActionInterval* getInnerAction() const { return _innerAction; }
    void setInnerAction(ActionInterval* action);

    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    // Never done while it has an action to repeat; one made without any
    // (by "new") has nothing to do and ends at once.
    bool isDone() const override { return _innerAction == nullptr; }

    RepeatForever() = default;
    ~RepeatForever() override;

protected:
    ActionInterval* _innerAction = nullptr;
};

// Runs a copy of an action with time going backwards: from its end state to
// its start state. The action given stays free for other use.
class ReverseTime : public ActionInterval {
public:
    static ReverseTime* create(FiniteTimeAction* action);
    // Holds the action itself (not a copy); refuses a missing one or the
    // one already held.
    bool initWithAction(FiniteTimeAction* action);

    ReverseTime* clone() const override;
    // A copy of the wrapped action, running forwards; null when that action
    // is not an interval action.
    ActionInterval* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

    ReverseTime() = default;
    ~ReverseTime() override;

protected:
    FiniteTimeAction* _other = nullptr;
};

// Runs an action on a node of its own choosing (the forced target) while
// being run on another; the forced target is kept alive.
class TargetedAction : public ActionInterval {
public:
    // Null without an action.
    static TargetedAction* create(Node* target, FiniteTimeAction* action);
    bool initWithTarget(Node* target, FiniteTimeAction* action);

    Node* getForcedTarget() const { return _forcedTarget; }
    void setForcedTarget(Node* forcedTarget);

    TargetedAction* clone() const override;
    TargetedAction* reverse() const override;
    void startWithTarget(Node* target) override;
    // Stops the wrapped action only.
    void stop() override;
    void update(float time) override;

    TargetedAction() = default;
    ~TargetedAction() override;

protected:
    FiniteTimeAction* _action = nullptr;
    Node* _forcedTarget = nullptr;
};

// Hands the function a value going from `from` to `to` over the duration;
// the last update passes `to` exactly.
class ActionFloat : public ActionInterval {
public:
    using ActionFloatCallback = std::function<void(float value)>;

    static ActionFloat* create(float duration, float from, float to, ActionFloatCallback callback);
    bool initWithDuration(float duration, float from, float to, ActionFloatCallback callback);

    ActionFloat* clone() const override;
    ActionFloat* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float delta) override;

    ActionFloat() = default;

protected:
    float _from = 0.0f;
    float _to = 0.0f;
    float _delta = 0.0f;
    ActionFloatCallback _callback;
};

} // namespace fw
