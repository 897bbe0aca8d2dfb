/*
 * Keeps the flags, the state and the target-action pairs that control widgets build on. Each flag
 * setter stores its value and ends in the virtual needsLayout, so a subclass redraws by overriding
 * that one method. Pairs are filed per event bit; sending walks the set bits, invokes the pairs
 * and then tells a Lua engine. Touches arrive through the listener that init registers, and the
 * handlers here do nothing with them.
 */
#include "extensions/controls/Control.h"

#include "2d/core/EventDispatcher.h"
#include "2d/core/InputListeners.h"
#include "base/EventListenerTouch.h"
#include "base/ScriptSupport.h"
#include "base/Touch.h"
#include "base/fwCreate.h"
#include "extensions/controls/Invocation.h"

namespace fw::extension {

Control* Control::create()
{
    return createInitialized<Control>(&Control::init);
}

Control::Control() = default;

// The lists release their invocations as the table goes.
Control::~Control() = default;

bool Control::init()
{
    if (!Layer::init()) {
        return false;
    }
    // The setters below are virtual, so a subclass's overrides run here before its own set-up and
    // must cope with that.
    _state = NORMAL;
    setEnabled(true);
    setSelected(false);
    setHighlighted(false);

    // Without a listener or a dispatcher init still succeeds; the control then registers for no
    // touches.
    auto* listener = input::touchOneByOne(this, true);
    if (listener && _eventDispatcher) {
        _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    }
    return true;
}

void Control::setOpacityModifyRGB(bool value)
{
    _isOpacityModifyRGB = value;
    for (Node* child : _children) {
        child->setOpacityModifyRGB(value);
    }
}

bool Control::handleTouchBegan(Touch*, Event*)
{
    return false;
}

void Control::handleTouchMoved(Touch*, Event*)
{
}

void Control::handleTouchEnded(Touch*, Event*)
{
}

void Control::handleTouchCancelled(Touch*, Event*)
{
}

void Control::setEnabled(bool enabled)
{
    _enabled = enabled;
    _state = enabled ? NORMAL : DISABLED;
    needsLayout();
}

void Control::setEnabledDimming(bool enabled, Node* part)
{
    // Qualified, so a subclass's setEnabled can call this helper without recursing; the layout it
    // triggers still reaches the override.
    Control::setEnabled(enabled);
    if (part) {
        part->setOpacity(enabled ? 255 : 128);
    }
}

void Control::setSelected(bool selected)
{
    _selected = selected;
    needsLayout();
}

void Control::setHighlighted(bool highlighted)
{
    // _state stays as it is. A subclass with a highlighted look sets _state first, because the
    // layout below may read it.
    _highlighted = highlighted;
    needsLayout();
}

void Control::needsLayout()
{
}

bool Control::hasVisibleParents() const
{
    for (const Node* node = getParent(); node; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    return true;
}

Vec2 Control::getTouchLocation(Touch* touch)
{
    return convertToNodeSpace(touch->getLocation());
}

bool Control::isTouchInside(Touch* touch)
{
    Vec2 location = touch->getLocation();
    if (Node* parent = getParent()) {
        location = parent->convertToNodeSpace(location);
    }
    return getBoundingBox().containsPoint(location);
}

Control::InvocationList& Control::listFor(int bit)
{
    // The key is the bit's value (32 for TOUCH_UP_INSIDE), not its index (5). A new key starts
    // with a null pointer, filled below.
    std::unique_ptr<InvocationList>& list = _dispatchTable[bit];
    if (!list) {
        list = std::make_unique<InvocationList>();
    }
    return *list;
}

void Control::sendActionsForControlEvents(int events)
{
    // An action or a script handler may take this control off its parent.
    retain();
    for (int i = 0; i < kEventCount; ++i) {
        const int bit = 1 << i;
        if ((events & bit) == 0) {
            continue;
        }
        InvocationList& list = listFor(bit);
        if (!list.empty()) {
            // A snapshot: an action may add or remove pairs of this event.
            const InvocationList snapshot = list;
            for (Invocation* invocation : snapshot) {
                invocation->invoke(this);
            }
        }
        if (_scriptType == kScriptTypeLua) {
            if (ScriptEngineProtocol* engine = ScriptEngineManager::peekScriptEngine()) {
                // A fresh copy for each set bit, so a handler that writes through the pointer
                // changes neither the loop nor the next event's mask.
                int mask = events;
                BasicScriptData data(static_cast<Ref*>(this), &mask);
                ScriptEvent event(kControlEvent, &data);
                engine->sendEvent(&event);
            }
        }
    }
    release();
}

void Control::addTargetForEvents(Ref* target, Handler action, int events)
{
    for (int i = 0; i < kEventCount; ++i) {
        const int bit = 1 << i;
        if ((events & bit) != 0) {
            if (Invocation* invocation = Invocation::create(target, action, bit)) {
                listFor(bit).pushBack(invocation);
            }
        }
    }
}

void Control::removeTargetForEvents(Ref* target, Handler action, int events)
{
    for (int i = 0; i < kEventCount; ++i) {
        const int bit = 1 << i;
        if ((events & bit) == 0) {
            continue;
        }
        InvocationList& list = listFor(bit);
        if (!target && !action) {
            list.clear();
            continue;
        }
        // Matches are gathered first, since erasing from the list while looping over it would
        // upset the loop. A pair added twice is two invocations, and both are gathered.
        InvocationList matching;
        for (Invocation* invocation : list) {
            if ((!target || target == invocation->getTarget()) && (!action || action == invocation->getAction())) {
                matching.pushBack(invocation);
            }
        }
        for (Invocation* invocation : matching) {
            list.eraseObject(invocation);
        }
    }
}

} // namespace fw::extension
