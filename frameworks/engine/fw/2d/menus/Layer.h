// The full-window node that takes input: on request it registers a touch
// listener (one touch at a time or all at once), a keyboard listener and an
// acceleration listener with the event dispatcher, each bound to the layer's
// own virtual handlers. The default handlers hand the input to the script
// engine when the layer was made for Lua, so a script-built layer reacts
// without a native subclass.
#pragma once

#include <vector>

#include "2d/Node.h"
#include "base/EventKeyboard.h"

namespace fw {

class Acceleration;
class Event;
class EventListener;
class Touch;

class Layer : public Node {
public:
    // How the touch listener takes touches.
    enum TouchMode : int {
        ALL_AT_ONCE = 0,
        ONE_BY_ONE = 1,
    };

    static Layer* create();
    // Ignores the anchor point for its position; anchor (0.5, 0.5). Public
    // so that a script's constructor binding can make a bare layer.
    Layer();

    // Sizes the layer to the director's window.
    bool init() override;
    // "<Layer | Tag = %d>".
    std::string getDescription() const override;

    // One touch at a time. The default forwards to a Lua layer's script and
    // claims the touch when the script answers non-zero; any other layer
    // claims every touch.
    virtual bool handleTouchBegan(Touch* touch, Event* event);
    virtual void handleTouchMoved(Touch* touch, Event* event);
    virtual void handleTouchEnded(Touch* touch, Event* event);
    virtual void handleTouchCancelled(Touch* touch, Event* event);
    // All touches at once; forwarded to a Lua layer's script.
    virtual void handleTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void handleTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void handleTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void handleTouchesCancelled(const std::vector<Touch*>& touches, Event* event);
    // Forwarded to the script of a layer with any script type.
    virtual void handleAcceleration(Acceleration* acceleration, Event* event);
    // Nothing is forwarded for a key going down; a key coming up goes to the
    // script of a layer with any script type.
    virtual void handleKeyPressed(EventKeyboard::KeyCode keyCode, Event* event);
    virtual void handleKeyReleased(EventKeyboard::KeyCode keyCode, Event* event);

    // A change while touch is on replaces the listener with one of the new
    // kind (or swallow flag); while it is off the value is only stored.
    virtual void setTouchMode(int mode);
    virtual int getTouchMode() const { return _touchMode; }
    virtual void setSwallowsTouches(bool swallowsTouches);
    virtual bool isSwallowsTouches() const { return _swallowsTouches; }

    // Switches the device's accelerometer along with the listener.
    virtual bool isAccelerometerEnabled() const { return _accelerometerEnabled; }
    virtual void setAccelerometerEnabled(bool enabled);
    // Seconds between samples; only while the accelerometer is on and the
    // layer is running.
    virtual void setAccelerometerInterval(double interval);

    virtual bool isKeyboardEnabled() const { return _keyboardEnabled; }
    virtual void setKeyboardEnabled(bool enabled);

    // Registers (with scene-graph priority) or removes the touch listener.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }

    // The listeners registered now; null when off.
    EventListener* getTouchListener() const { return _touchListener; }
    EventListener* getKeyboardListener() const { return _keyboardListener; }
    EventListener* getAccelerationListener() const { return _accelerationListener; }

protected:
    ~Layer() override;

    bool _touchEnabled = false;
    bool _accelerometerEnabled = false;
    bool _keyboardEnabled = false;
    // Registered with the dispatcher, which owns them. The layer keeps a
    // reference of its own too, so that a listener the dispatcher dropped
    // behind the layer's back (removeEventListenersForTarget, a purge) can
    // never leave a dangling pointer here.
    EventListener* _touchListener = nullptr;
    EventListener* _keyboardListener = nullptr;
    EventListener* _accelerationListener = nullptr;
    int _touchMode = ALL_AT_ONCE;
    bool _swallowsTouches = true;

private:
    // Registers the listener for this layer and keeps it in the slot.
    void keepListener(EventListener*& slot, EventListener* listener);
    // Unregisters the slot's listener, if any, and empties the slot.
    void dropListener(EventListener*& slot);
    // Replaces the touch listener so that it follows the current settings.
    void rebuildTouchListener();
    // Hands an event to the installed script engine; 0 without one.
    int sendScriptEvent(int kind, void* data);
    // Hands a touch phase (of one touch, or of the set) to the layer's Lua
    // script and gives its answer; 0 when the layer has none.
    int sendTouchScript(int phase, Touch* touch, Event* event);
    int sendTouchesScript(int phase, const std::vector<Touch*>& touches, Event* event);
};

} // namespace fw
