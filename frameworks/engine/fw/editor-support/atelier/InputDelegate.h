// Lets an object that is not a node take touches, key presses and
// accelerometer readings: it registers up to three listeners at fixed
// priorities with the director's event dispatcher, switched by flags, and
// routes each event to an overridable handler of its own.
#pragma once

#include <vector>

#include "base/EventKeyboard.h"

namespace fw {
class Acceleration;
class Event;
class EventDispatcher;
class EventListener;
class Touch;
} // namespace fw

namespace atelier {

class InputDelegate {
public:
    InputDelegate();
    // Removes its listeners and switches the device accelerometer off,
    // whether or not this object switched it on.
    virtual ~InputDelegate();

    virtual bool isTouchEnabled() const { return _touchEnabled; }
    // Mode 0 takes all touches at once; any other value one touch at a time,
    // swallowing the touches it claims.
    virtual void setTouchEnabled(bool enabled);
    virtual bool isAccelerometerEnabled() const { return _accelerometerEnabled; }
    virtual void setAccelerometerEnabled(bool enabled);
    virtual bool isKeyboardEnabled() const { return _keyboardEnabled; }
    virtual void setKeyboardEnabled(bool enabled);
    // Both rebuild the touch listener when touch is on.
    virtual void setTouchMode(int mode);
    virtual int getTouchMode() const { return _touchMode; }
    virtual void setTouchPriority(int priority);
    virtual int getTouchPriority() const { return _touchPriority; }

    // The handlers do nothing; a one-by-one touch is claimed.
    virtual void handleAcceleration(fw::Acceleration* acceleration, fw::Event* event);
    virtual void handleKeyPressed(fw::EventKeyboard::KeyCode keyCode, fw::Event* event);
    virtual void handleKeyReleased(fw::EventKeyboard::KeyCode keyCode, fw::Event* event);
    virtual bool handleTouchBegan(fw::Touch* touch, fw::Event* event);
    virtual void handleTouchMoved(fw::Touch* touch, fw::Event* event);
    virtual void handleTouchEnded(fw::Touch* touch, fw::Event* event);
    virtual void handleTouchCancelled(fw::Touch* touch, fw::Event* event);
    virtual void handleTouchesBegan(const std::vector<fw::Touch*>& touches, fw::Event* event);
    virtual void handleTouchesMoved(const std::vector<fw::Touch*>& touches, fw::Event* event);
    virtual void handleTouchesEnded(const std::vector<fw::Touch*>& touches, fw::Event* event);
    virtual void handleTouchesCancelled(const std::vector<fw::Touch*>& touches, fw::Event* event);

    fw::EventListener* getTouchListener() const { return _touchListener; }
    fw::EventListener* getKeyboardListener() const { return _keyboardListener; }
    fw::EventListener* getAccelerationListener() const { return _accelerationListener; }

protected:
    bool _touchEnabled = false;
    bool _accelerometerEnabled = false;
    bool _keyboardEnabled = false;
    int _touchPriority = -1;
    int _touchMode = 0;

private:
    // Registers the listener at the fixed priority and keeps it in the slot.
    void keepListener(fw::EventListener*& slot, fw::EventListener* listener, int priority);
    // Unregisters the slot's listener, if any, and empties the slot.
    void dropListener(fw::EventListener*& slot);
    // Stores a changed touch mode or priority and rebuilds the touch listener
    // under it when touch is on.
    void changeTouchSetting(int* setting, int value);

    // Each slot holds a reference of its own, and so does the dispatcher the
    // listeners went to: a listener that the dispatcher dropped behind this
    // object's back, or a director gone first, never leaves a dangling
    // pointer here.
    fw::EventListener* _touchListener = nullptr;
    fw::EventListener* _keyboardListener = nullptr;
    fw::EventListener* _accelerationListener = nullptr;
    fw::EventDispatcher* _dispatcher = nullptr;
};

} // namespace atelier
