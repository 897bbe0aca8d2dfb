#include "editor-support/atelier/InputDelegate.h"

#include "2d/Director.h"
#include "2d/EventDispatcher.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouch.h"
#include "platform/Device.h"

namespace atelier {

InputDelegate::InputDelegate() = default;

InputDelegate::~InputDelegate()
{
    dropListener(_touchListener);
    dropListener(_keyboardListener);
    dropListener(_accelerationListener);
    if (_dispatcher) {
        _dispatcher->release();
    }
    fw::Device::setAccelerometerEnabled(false);
}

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
    if (!slot) {
        return;
    }
    // Removing a listener that is no longer registered does nothing.
    if (_dispatcher) {
        _dispatcher->removeEventListener(slot);
    }
    slot->release();
    slot = nullptr;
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
    // The lambdas make virtual calls: a subclass's handlers are the ones reached.
    if (_touchMode != 0) {
        auto* listener = fw::EventListenerTouchOneByOne::create();
        if (!listener) {
            return;
        }
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [this](fw::Touch* t, fw::Event* e) { return handleTouchBegan(t, e); };
        listener->onTouchMoved = [this](fw::Touch* t, fw::Event* e) { handleTouchMoved(t, e); };
        listener->onTouchEnded = [this](fw::Touch* t, fw::Event* e) { handleTouchEnded(t, e); };
        listener->onTouchCancelled = [this](fw::Touch* t, fw::Event* e) { handleTouchCancelled(t, e); };
        keepListener(_touchListener, listener, _touchPriority);
    } else {
        auto* listener = fw::EventListenerTouchAllAtOnce::create();
        if (!listener) {
            return;
        }
        listener->onTouchesBegan = [this](const std::vector<fw::Touch*>& t, fw::Event* e) { handleTouchesBegan(t, e); };
        listener->onTouchesMoved = [this](const std::vector<fw::Touch*>& t, fw::Event* e) { handleTouchesMoved(t, e); };
        listener->onTouchesEnded = [this](const std::vector<fw::Touch*>& t, fw::Event* e) { handleTouchesEnded(t, e); };
        listener->onTouchesCancelled = [this](const std::vector<fw::Touch*>& t, fw::Event* e) {
            handleTouchesCancelled(t, e);
        };
        keepListener(_touchListener, listener, _touchPriority);
    }
}

void InputDelegate::setTouchMode(int mode)
{
    if (_touchMode == mode) {
        return;
    }
    _touchMode = mode;
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void InputDelegate::setTouchPriority(int priority)
{
    if (_touchPriority == priority) {
        return;
    }
    _touchPriority = priority;
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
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
        keepListener(_accelerationListener,
                     fw::EventListenerAcceleration::create(
                         [this](fw::Acceleration* a, fw::Event* e) { handleAcceleration(a, e); }),
                     -1);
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
        auto* listener = fw::EventListenerKeyboard::create();
        if (!listener) {
            return;
        }
        listener->onKeyPressed = [this](fw::EventKeyboard::KeyCode k, fw::Event* e) { handleKeyPressed(k, e); };
        listener->onKeyReleased = [this](fw::EventKeyboard::KeyCode k, fw::Event* e) { handleKeyReleased(k, e); };
        keepListener(_keyboardListener, listener, -1);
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
