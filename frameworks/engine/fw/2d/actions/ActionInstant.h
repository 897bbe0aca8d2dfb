// Instant actions do their whole work in their first step: the base; Show,
// Hide and ToggleVisibility; RemoveSelf; FlipX and FlipY (sprites only);
// Place; and the two that call a function, CallFunc (no argument) and
// CallFuncN (the node that runs the action), which the script host derives
// its own call from.
#pragma once

#include <functional>

#include "2d/Action.h"
#include "math/Vec2.h"

namespace fw {

class ActionInstant : public FiniteTimeAction {
public:
    // Done after the first step, so the manager drops it at once.
    bool isDone() const override { return true; }
    // Applies the end state; the delta is not used.
    void step(float dt) override;
    void update(float time) override {}

    ActionInstant* clone() const override { return nullptr; }
    ActionInstant* reverse() const override { return nullptr; }

protected:
    ActionInstant() = default;
};

class Show : public ActionInstant {
public:
    static Show* create();
    void update(float time) override;
    Show* clone() const override;
    ActionInstant* reverse() const override;

    // Public so that scripts can make one with "new".
    Show() = default;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float time) override;
    Hide* clone() const override;
    ActionInstant* reverse() const override;

    Hide() = default;
};

// Shows a hidden target and hides a visible one.
class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    void update(float time) override;
    ToggleVisibility* clone() const override;
    ToggleVisibility* reverse() const override;

    ToggleVisibility() = default;
};

// Takes the target out of its parent; with clean-up (the default) its actions
// and scheduled callbacks go too.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool isNeedCleanUp = true);
    bool init(bool isNeedCleanUp);
    void update(float time) override;
    RemoveSelf* clone() const override;
    RemoveSelf* reverse() const override;

    RemoveSelf() = default;

protected:
    bool _isNeedCleanUp = true;
};

// Flips a sprite; any other target is left as it is.
class FlipX : public ActionInstant {
public:
    static FlipX* create(bool x);
    bool initWithFlipX(bool x);
    void update(float time) override;
    FlipX* clone() const override;
    // The opposite flip.
    FlipX* reverse() const override;

    FlipX() = default;

protected:
    bool _flipX = false;
};

class FlipY : public ActionInstant {
public:
    static FlipY* create(bool y);
    bool initWithFlipY(bool y);
    void update(float time) override;
    FlipY* clone() const override;
    FlipY* reverse() const override;

    FlipY() = default;

protected:
    bool _flipY = false;
};

// Puts the target at a position.
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& pos);
    bool initWithPosition(const Vec2& pos);
    void update(float time) override;
    Place* clone() const override;
    Place* reverse() const override;

    Place() = default;

protected:
    Vec2 _position;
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

    // Public so that scripts can make one with "new": it calls nothing.
    CallFunc() = default;

protected:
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
