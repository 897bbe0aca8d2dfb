// Instant actions do their whole work in their first step. Here the base and
// the two that call a function: CallFunc (no argument) and CallFuncN (the node
// that runs the action), which the script host derives its own call from.
#pragma once

#include <functional>

#include "2d/Action.h"

namespace fw {

class ActionInstant : public FiniteTimeAction {
public:
    // Done after the first step, so the manager drops it at once.
    bool isDone() const override { return true; }
    // Applies the end state; the delta is not used.
    void step(float dt) override;
    void update(float time) override {}

protected:
    ActionInstant() = default;
};

class CallFunc : public ActionInstant {
public:
    // A new autoreleased action holding a copy of the function.
    static CallFunc* create(const std::function<void()>& func);

    // Keeps the object alive as the action's target callback; returns true.
    bool initWithTarget(Ref* target);
    Ref* getTargetCallback() const { return _selectorTarget; }
    // Retains the new object and releases the held one; the held one is kept
    // as it is.
    void setTargetCallback(Ref* target);

    // Calls the function when one is set.
    virtual void execute();
    void update(float time) override;

    // With a target callback the copy gets that callback and no function.
    CallFunc* clone() const override;
    CallFunc* reverse() const override { return clone(); }

protected:
    CallFunc() = default;
    ~CallFunc() override;

    Ref* _selectorTarget = nullptr;
    std::function<void()> _function;
};

class CallFuncN : public CallFunc {
public:
    // A new autoreleased action holding a copy of the node function.
    static CallFuncN* create(const std::function<void(Node*)>& func);

    // Calls the node function with the action's target when one is set.
    void execute() override;

    CallFuncN* clone() const override;
    CallFuncN* reverse() const override { return clone(); }

protected:
    CallFuncN() = default;

    std::function<void(Node*)> _functionN;
};

} // namespace fw
