// The base of the control widgets: enabled, selected and highlighted flags
// with a state the subclasses draw from, target-action pairs per control
// event, the script hook that hands every sent event to the script engine,
// and the one-touch listener through which each control gets its touches.
#pragma once

#include <memory>
#include <unordered_map>

#include "2d/menus/Layer.h"
#include "base/fwVector.h"
#include "math/Vec2.h"

namespace fw {
class Touch;
} // namespace fw

namespace fw::extension {

class Invocation;

class Control : public Layer {
public:
    // One bit each; operations take a mask of them and look only at the
    // nine low bits.
    enum EventType : int {
        TOUCH_DOWN = 1 << 0,
        DRAG_INSIDE = 1 << 1,
        DRAG_OUTSIDE = 1 << 2,
        DRAG_ENTER = 1 << 3,
        DRAG_EXIT = 1 << 4,
        TOUCH_UP_INSIDE = 1 << 5,
        TOUCH_UP_OUTSIDE = 1 << 6,
        TOUCH_CANCEL = 1 << 7,
        VALUE_CHANGED = 1 << 8,
    };
    static constexpr int kEventCount = 9;

    enum State : int {
        NORMAL = 1,
        HIGHLIGHTED = 2,
        DISABLED = 4,
    };

    // A target's member function; it gets the sender and the one event bit
    // it was registered for. Comparable, so pairs can be removed by action.
    using Handler = void (Ref::*)(Ref* sender, EventType event);

    static Control* create();
    // Public so that a script's constructor binding can make a bare control.
    Control();

    // The layer's own set-up, the flags, and the swallowing one-touch
    // listener bound to this control's (virtual) touch handlers.
    bool init() override;

    // Stored, and handed to every direct child.
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }

    // A bare control never claims a touch.
    bool handleTouchBegan(Touch* touch, Event* event) override;
    void handleTouchMoved(Touch* touch, Event* event) override;
    void handleTouchEnded(Touch* touch, Event* event) override;
    void handleTouchCancelled(Touch* touch, Event* event) override;

    // The state follows: NORMAL when enabled, DISABLED otherwise.
    virtual void setEnabled(bool enabled);
    virtual bool isEnabled() const { return _enabled; }
    virtual void setSelected(bool selected);
    virtual bool isSelected() const { return _selected; }
    virtual void setHighlighted(bool highlighted);
    virtual bool isHighlighted() const { return _highlighted; }
    // Rebuilds the look from the flags and the state; nothing in the base.
    virtual void needsLayout();
    // For each set bit, lowest first: the bit's native actions in the order
    // they were added, then (for a control made under a Lua engine) one
    // script event carrying the whole mask.
    virtual void sendActionsForControlEvents(int events);
    // One invocation per set bit; an equal pair is not looked for.
    virtual void addTargetForEvents(Ref* target, Handler action, int events);
    // Null target and null action empty the bits' lists; otherwise a null
    // part matches anything.
    virtual void removeTargetForEvents(Ref* target, Handler action, int events);
    // The touch in this control's own space.
    virtual Vec2 getTouchLocation(Touch* touch);
    // The bounding box, edges included, in the parent's space (the world's
    // for a control without a parent).
    virtual bool isTouchInside(Touch* touch);
    virtual State getState() const { return _state; }

    // False when any ancestor is hidden; the control's own flag is not asked.
    bool hasVisibleParents() const;

protected:
    ~Control() override;

    // Enables or disables the control as setEnabled does, with part (if
    // any) drawn at half opacity while disabled.
    void setEnabledDimming(bool enabled, Node* part);

    bool _enabled = false;
    bool _selected = false;
    bool _highlighted = false;
    bool _isOpacityModifyRGB = false;
    State _state = NORMAL;

private:
    using InvocationList = Vector<Invocation*>;
    // The list of one event bit, made empty on first use.
    InvocationList& listFor(int bit);

    std::unordered_map<int, std::unique_ptr<InvocationList>> _dispatchTable;
};

} // namespace fw::extension
