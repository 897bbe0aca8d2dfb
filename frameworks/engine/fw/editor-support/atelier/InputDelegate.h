// Lets an object that is not a node take touches, key presses and
// accelerometer readings. For now it keeps the three switches; the listeners
// they register come with the input handlers.
#pragma once

namespace atelier {

class InputDelegate {
public:
    InputDelegate();
    virtual ~InputDelegate();

    virtual bool isTouchEnabled() const { return _touchEnabled; }
    virtual void setTouchEnabled(bool enabled) { _touchEnabled = enabled; }
    virtual bool isAccelerometerEnabled() const { return _accelerometerEnabled; }
    virtual void setAccelerometerEnabled(bool enabled) { _accelerometerEnabled = enabled; }
    virtual bool isKeyboardEnabled() const { return _keyboardEnabled; }
    virtual void setKeyboardEnabled(bool enabled) { _keyboardEnabled = enabled; }

protected:
    bool _touchEnabled = false;
    bool _accelerometerEnabled = false;
    bool _keyboardEnabled = false;
};

} // namespace atelier
