/*
 * Connects touch, keyboard and accelerometer input to a layer's virtual handlers and passes it on
 * to the script engine. The three enabling setters store a flag and then fill or empty the
 * matching listener slot through keepListener and dropListener. The default handlers pack their
 * arguments into a script data object, and these all leave through sendScriptEvent. Touch mode and
 * swallowing are read only when a touch listener is built, so changing them means rebuilding it.
 */
#include "2d/menus/Layer.h"

#include <cstdio>

#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "2d/core/InputListeners.h"
#include "base/ScriptSupport.h"
#include "base/fwCreate.h"
#include "platform/Device.h"

namespace fw {

namespace {

// These values are the phase numbers passed to the script with touch events.
enum TouchAction { kBegan = 0, kMoved = 1, kEnded = 2, kCancelled = 3 };

} // namespace

Layer* Layer::create()
{
    return createInitialized<Layer>(&Layer::init);
}

Layer::Layer()
{
    _ignoreAnchorPointForPosition = true;
    // The qualified call names Node's version outright; a virtual call in a constructor could not
    // reach a subclass's override anyway.
    Node::setAnchorPoint(Vec2(0.5f, 0.5f));
}

Layer::~Layer()
{
    // The dispatcher lets go of them when Node's destructor removes this
    // layer's listeners.
    FW_SAFE_RELEASE(_touchListener);
    FW_SAFE_RELEASE(_keyboardListener);
    FW_SAFE_RELEASE(_accelerationListener);
}

bool Layer::init()
{
    setContentSize(_director->getWinSize());
    return true;
}

std::string Layer::getDescription() const
{
    // The longest result fits: 15 characters of text, up to 11 for a negative tag, the closing
    // bracket and the terminator make 28.
    char buf[48];
    std::snprintf(buf, sizeof(buf), "<Layer | Tag = %d>", _tag);
    return buf;
}

// ---------------------------------------------------------------- listeners

void Layer::keepListener(EventListener*& slot, EventListener* listener)
{
    // Without a listener or a dispatcher the slot stays as it was, although the setter has already
    // stored its flag.
    if (!listener || !_eventDispatcher) {
        return;
    }
    _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    // This reference is the layer's own and is given back by dropListener or the destructor. The
    // slot has to be empty on entry, since the assignment below does not release an old listener;
    // the setters see to that first.
    listener->retain();
    slot = listener;
}

void Layer::dropListener(EventListener*& slot)
{
    input::dropKept(_eventDispatcher, slot);
}

void Layer::setTouchEnabled(bool enabled)
{
    if (_touchEnabled == enabled) {
        return;
    }
    _touchEnabled = enabled;
    if (!enabled) {
        dropListener(_touchListener);
        return;
    }
    if (_touchListener) {
        return;
    }
    // Any mode other than ALL_AT_ONCE gives one touch at a time. Only that kind of listener
    // receives the swallow flag.
    if (_touchMode != ALL_AT_ONCE) {
        keepListener(_touchListener, input::touchOneByOne(this, _swallowsTouches));
    } else {
        keepListener(_touchListener, input::touchAllAtOnce(this));
    }
}

void Layer::rebuildTouchListener()
{
    // Switching off and on again is needed because setTouchEnabled ignores a value it already has.
    // With touch on, going from mode 0 to 1 drops the all-at-once listener and registers a
    // one-by-one listener; with touch off nothing happens here.
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setTouchMode(int mode)
{
    if (_touchMode != mode) {
        // The new mode must be stored before the rebuild, which reads it to choose the listener.
        _touchMode = mode;
        rebuildTouchListener();
    }
}

void Layer::setSwallowsTouches(bool swallowsTouches)
{
    if (_swallowsTouches != swallowsTouches) {
        _swallowsTouches = swallowsTouches;
        rebuildTouchListener();
    }
}

void Layer::setAccelerometerEnabled(bool enabled)
{
    if (_accelerometerEnabled == enabled) {
        return;
    }
    _accelerometerEnabled = enabled;
    Device::setAccelerometerEnabled(enabled);
    // The slot is emptied in both directions, so enabling always starts from an empty one.
    dropListener(_accelerationListener);
    if (enabled) {
        keepListener(_accelerationListener, input::acceleration(this));
    }
}

void Layer::setAccelerometerInterval(double interval)
{
    // The interval is not remembered: a call made while the accelerometer is off or the layer is
    // not running has no effect and must be repeated later.
    if (_accelerometerEnabled && _running) {
        Device::setAccelerometerInterval(static_cast<float>(interval));
    }
}

void Layer::setKeyboardEnabled(bool enabled)
{
    if (_keyboardEnabled == enabled) {
        return;
    }
    _keyboardEnabled = enabled;
    dropListener(_keyboardListener);
    if (enabled) {
        keepListener(_keyboardListener, input::keyboard(this));
    }
}

// ---------------------------------------------------------------- default handlers

int Layer::sendScriptEvent(int kind, void* data)
{
    ScriptEngineProtocol* engine = ScriptEngineManager::peekScriptEngine();
    if (!engine) {
        return 0;
    }
    // The data pointer is untyped, so kind has to match the struct behind it. The callers build
    // that struct on their stack, so it is valid only during this call.
    ScriptEvent event(kind, data);
    return engine->sendEvent(&event);
}

int Layer::sendTouchScript(int phase, Touch* touch, Event* event)
{
    if (_scriptType != kScriptTypeLua) {
        return 0;
    }
    TouchScriptData data(phase, this, touch, event);
    return sendScriptEvent(kTouchEvent, &data);
}

int Layer::sendTouchesScript(int phase, const std::vector<Touch*>& touches, Event* event)
{
    if (_scriptType != kScriptTypeLua) {
        return 0;
    }
    TouchesScriptData data(phase, this, touches, event);
    return sendScriptEvent(kTouchesEvent, &data);
}

// A Lua layer claims the touch only on a non-zero answer. With no script engine installed
// sendScriptEvent gives 0, so such a layer lets the touch go.
bool Layer::handleTouchBegan(Touch* touch, Event* event)
{
    // Without a script the layer claims every touch it is offered.
    return _scriptType != kScriptTypeLua || sendTouchScript(kBegan, touch, event) != 0;
}

void Layer::handleTouchMoved(Touch* touch, Event* event)
{
    // The script's answer is ignored here and in the other touch handlers below; only the began
    // phase of a single touch uses it.
    sendTouchScript(kMoved, touch, event);
}

void Layer::handleTouchEnded(Touch* touch, Event* event)
{
    sendTouchScript(kEnded, touch, event);
}

void Layer::handleTouchCancelled(Touch* touch, Event* event)
{
    sendTouchScript(kCancelled, touch, event);
}

void Layer::handleTouchesBegan(const std::vector<Touch*>& touches, Event* event)
{
    sendTouchesScript(kBegan, touches, event);
}

void Layer::handleTouchesMoved(const std::vector<Touch*>& touches, Event* event)
{
    sendTouchesScript(kMoved, touches, event);
}

void Layer::handleTouchesEnded(const std::vector<Touch*>& touches, Event* event)
{
    sendTouchesScript(kEnded, touches, event);
}

void Layer::handleTouchesCancelled(const std::vector<Touch*>& touches, Event* event)
{
    sendTouchesScript(kCancelled, touches, event);
}

void Layer::handleAcceleration(Acceleration* acceleration, Event* /*event*/)
{
    if (_scriptType != kScriptTypeNone) {
        BasicScriptData data(this, acceleration);
        sendScriptEvent(kAccelerometerEvent, &data);
    }
}

// Empty, but the keyboard listener calls it for key presses, so a subclass can override it to
// receive them.
void Layer::handleKeyPressed(EventKeyboard::KeyCode /*keyCode*/, Event* /*event*/)
{
}

void Layer::handleKeyReleased(EventKeyboard::KeyCode keyCode, Event* /*event*/)
{
    if (_scriptType != kScriptTypeNone) {
        // The script is given the key code as a plain int.
        KeypadScriptData data(static_cast<int>(keyCode), this);
        sendScriptEvent(kKeypadEvent, &data);
    }
}

} // namespace fw
