/*
 * Switches the listeners behind three on/off flags. Each enabling setter returns early when its
 * flag already has the wanted value; otherwise it stores the flag, drops the old listener and,
 * when switching on, has a new one built around this object and kept in its slot. The dispatcher
 * is fetched when the first listener needs it and held from then on, so later removals go to the
 * same dispatcher the listeners were added to.
 */
#include "editor-support/atelier/InputDelegate.h"

#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "2d/core/InputListeners.h"
#include "platform/Device.h"

namespace atelier {

InputDelegate::InputDelegate() = default;

InputDelegate::~InputDelegate()
{
    // The listeners go before the dispatcher is released, since dropping each one still uses it.
    dropListener(_touchListener);
    dropListener(_keyboardListener);
    dropListener(_accelerationListener);
    if (_dispatcher) {
        _dispatcher->release();
    }
    fw::Device::setAccelerometerEnabled(false);
}

// The slot must be empty on entry, because it is overwritten without releasing what it held. With
// a null listener or no director the slot is left alone.
void InputDelegate::keepListener(fw::EventListener*& slot, fw::EventListener* listener, int priority)
{
    if (!listener) {
        return;
    }
    if (!_dispatcher) {
        fw::Director* director = fw::Director::getInstance();
        _dispatcher = director ? director->getEventDispatcher() : nullptr;
        if (!_dispatcher) {
            return;
        }
        _dispatcher->retain();
    }
    _dispatcher->addEventListenerWithFixedPriority(listener, priority);
    listener->retain();
    slot = listener;
}

void InputDelegate::dropListener(fw::EventListener*& slot)
{
    fw::input::dropKept(_dispatcher, slot);
}

void InputDelegate::setTouchEnabled(bool enabled)
{
    if (_touchEnabled == enabled) {
        return;
    }
    _touchEnabled = enabled;
    if (!enabled) {
        dropListener(_touchListener);
        return;
    }
    dropListener(_touchListener);
    if (_touchMode != 0) {
        keepListener(_touchListener, fw::input::touchOneByOne(this, true), _touchPriority);
    } else {
        keepListener(_touchListener, fw::input::touchAllAtOnce(this), _touchPriority);
    }
}

void InputDelegate::changeTouchSetting(int* setting, int value)
{
    if (*setting == value) {
        return;
    }
    *setting = value;
    // setTouchEnabled ignores a call that does not change the flag, so it takes an off and an on
    // to rebuild the listener. Changing the priority from -1 to -5 with touch on registers a new
    // listener at -5; with touch off the value just waits for the next switch-on.
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void InputDelegate::setTouchMode(int mode)
{
    changeTouchSetting(&_touchMode, mode);
}

void InputDelegate::setTouchPriority(int priority)
{
    changeTouchSetting(&_touchPriority, priority);
}

void InputDelegate::setAccelerometerEnabled(bool enabled)
{
    if (_accelerometerEnabled == enabled) {
        return;
    }
    _accelerometerEnabled = enabled;
    dropListener(_accelerationListener);
    fw::Device::setAccelerometerEnabled(enabled);
    if (enabled) {
        keepListener(_accelerationListener, fw::input::acceleration(this), -1);
    }
}

void InputDelegate::setKeyboardEnabled(bool enabled)
{
    if (_keyboardEnabled == enabled) {
        return;
    }
    _keyboardEnabled = enabled;
    dropListener(_keyboardListener);
    if (enabled) {
        keepListener(_keyboardListener, fw::input::keyboard(this), -1);
    }
}

void InputDelegate::handleAcceleration(fw::Acceleration*, fw::Event*)
{
}

void InputDelegate::handleKeyPressed(fw::EventKeyboard::KeyCode, fw::Event*)
{
}

void InputDelegate::handleKeyReleased(fw::EventKeyboard::KeyCode, fw::Event*)
{
}

bool InputDelegate::handleTouchBegan(fw::Touch*, fw::Event*)
{
    return true;
}

void InputDelegate::handleTouchMoved(fw::Touch*, fw::Event*)
{
}

void InputDelegate::handleTouchEnded(fw::Touch*, fw::Event*)
{
}

void InputDelegate::handleTouchCancelled(fw::Touch*, fw::Event*)
{
}

void InputDelegate::handleTouchesBegan(const std::vector<fw::Touch*>&, fw::Event*)
{
}

void InputDelegate::handleTouchesMoved(const std::vector<fw::Touch*>&, fw::Event*)
{
}

void InputDelegate::handleTouchesEnded(const std::vector<fw::Touch*>&, fw::Event*)
{
}

void InputDelegate::handleTouchesCancelled(const std::vector<fw::Touch*>&, fw::Event*)
{
}

} // namespace atelier
