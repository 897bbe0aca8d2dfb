/*
 * Lets Lua scripts receive touch, key and accelerometer input through a fw.Layer, and adds a blend
 * setter for fw.LayerColor and a creator for fw.LayerMultiplex. A layer's switches and listeners
 * live in a LayerScriptInput kept as its user object, made by the first setter that needs it.
 * Enabling an input registers a listener with the event dispatcher; when it fires, the event goes
 * to the script engine under the layer's address, where the Lua handler is filed. Handler and
 * switch are separate, so a script must both register the handler and enable the input, in either
 * order. layersRows lists the methods by their Lua names.
 */
#include "scripting/lua-bindings/manual/fw/layers_manual.hpp"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <vector>

#include "2d/core/EventDispatcher.h"
#include "2d/menus/Layer.h"
#include "2d/menus/LayerColor.h"
#include "2d/menus/LayerMultiplex.h"
#include "base/Acceleration.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouch.h"
#include "base/NumberCast.h"
#include "base/ScriptSupport.h"
#include "base/fwCreate.h"
#include "platform/Device.h"
#include "scripting/lua-bindings/auto/lua_fw_layers_auto.hpp"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_arguments.hpp"
#include "scripting/lua-bindings/manual/fw/lua_fw_blend_manual.hpp"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"
#include "scripting/lua-bindings/manual/fw/lua_fw_object_handlers.hpp"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
}

namespace fw::luamanual {

// ---- LayerScriptInput --------------------------------------------------------

LayerScriptInput* LayerScriptInput::create()
{
    // The nothrow new yields null when memory runs out, and both callers test for that before they
    // set the result as a user object.
    return autoreleased(new (std::nothrow) LayerScriptInput());
}

// The slots are emptied while the dispatcher is still held, since takeOut needs it to unregister
// each listener; releasing the dispatcher first could leave takeOut with a dead pointer. The
// listeners' callbacks hold a bare layer pointer, so none may stay registered past this point.
LayerScriptInput::~LayerScriptInput()
{
    for (Slot slot : {Slot::TouchAllAtOnce, Slot::TouchOneByOne, Slot::Keyboard, Slot::Acceleration}) {
        takeOut(slot, false);
    }
    FW_SAFE_RELEASE(_dispatcher);
}

// The cast tells these settings from a user object of another kind. Null therefore has three
// causes: no layer, no user object, or a foreign one. Callers that go on to create settings must
// tell the last two apart themselves.
LayerScriptInput* LayerScriptInput::of(Layer* layer)
{
    return layer ? dynamic_cast<LayerScriptInput*>(layer->getUserObject()) : nullptr;
}

// Returns a reference to the member pointer, so store and takeOut can replace or clear the slot in
// place. The default shares the acceleration case so that every path returns a slot.
EventListener*& LayerScriptInput::slotOf(Slot slot)
{
    switch (slot) {
    case Slot::TouchAllAtOnce:
        return _touchAllAtOnce;
    case Slot::TouchOneByOne:
        return _touchOneByOne;
    case Slot::Keyboard:
        return _keyboard;
    case Slot::Acceleration:
    default:
        return _acceleration;
    }
}

// Registers a listener and keeps a reference to it in the slot. The slot's previous listener is
// released here but not unregistered, so callers run takeOut first; otherwise the old one could go
// on firing with no slot left to remove it by. A null listener, as the make functions return on
// failure, changes nothing.
void LayerScriptInput::store(Slot slot, EventListener* listener, Layer* layer, int fixedPriority)
{
    if (!listener || !layer) {
        return;
    }
    // Every listener goes to the dispatcher of the first one, which is kept
    // so that they can all be taken out of it again when the layer goes.
    if (!_dispatcher) {
        _dispatcher = layer->getEventDispatcher();
        if (!_dispatcher) {
            return;
        }
        _dispatcher->retain();
    }
    // Zero stands for no fixed priority: the listener is then ordered by the layer's place in the
    // scene graph. A priority of -128, for example, takes the fixed branch, which does not involve
    // the layer at all.
    if (fixedPriority != 0) {
        _dispatcher->addEventListenerWithFixedPriority(listener, fixedPriority);
    } else {
        _dispatcher->addEventListenerWithSceneGraphPriority(listener, layer);
    }
    EventListener*& held = slotOf(slot);
    // The new listener is retained before the old one is released, so storing the one already held
    // could not destroy it in between.
    listener->retain();
    FW_SAFE_RELEASE(held);
    held = listener;
}

// Unregisters the slot's listener. With keepStored the slot still holds its reference, and the
// listener stays there idle until a later store replaces it or the destructor drops it. Without
// keepStored the reference is given up and the slot is null, so a second call returns at once.
void LayerScriptInput::takeOut(Slot slot, bool keepStored)
{
    EventListener*& held = slotOf(slot);
    if (!held) {
        return;
    }
    // Removing a listener that is no longer registered does nothing.
    if (_dispatcher) {
        _dispatcher->removeEventListener(held);
    }
    if (!keepStored) {
        held->release();
        held = nullptr;
    }
}

namespace {

using luabind::self;
using Slot = LayerScriptInput::Slot;
using HandlerType = ScriptHandlerMgr::HandlerType;

// The step of a touch, sent to the script engine as a plain number. The enum is unscoped so that
// its values pass as the int the callbacks capture.
enum TouchAction { kBegan = 0, kMoved = 1, kEnded = 2, kCancelled = 3 };

// The event goes to the installed script engine, which calls the layer's
// handler of the matching type; its answer, 0 without an engine.
int sendToScript(int kind, void* data)
{
    ScriptEngineProtocol* engine = ScriptEngineManager::peekScriptEngine();
    if (!engine) {
        return 0;
    }
    // The event only points to the caller's data, which lives on the caller's stack, so the data
    // has to last until sendEvent returns.
    ScriptEvent event(kind, data);
    return engine->sendEvent(&event);
}

// Handlers and events are filed under the layer's object address.
void* keyOf(Layer* layer)
{
    // The cast to Ref matters: with several base classes the Ref part may sit at a different
    // address than the Layer pointer. Registering, sending and removing must all use this one
    // form, or a handler would not be found.
    return static_cast<Ref*>(layer);
}

// A number argument as an int: truncated, NaN as 0, out-of-range values held
// at the limits (a cast would be undefined for them).
int intAt(lua_State* L, int index)
{
    return saturatingCast<int>(tolua_tonumber(L, index, 0));
}

// Follows Lua's idea of truth: only nil and false are false, so a script that passes 0 switches
// the setting on. An absent argument counts as false.
bool boolAt(lua_State* L, int index)
{
    return tolua_toboolean(L, index, 0) != 0;
}

Layer* layerSelf(lua_State* L, const char* binding)
{
    return self<Layer>(L, "fw.Layer", binding).get();
}

// The count leaves out the object itself: layer:setTouchMode(1) puts two values on the stack, so
// argc is 1.
void checkCount(lua_State* L, const char* display, int expected)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != expected) {
        luabind::wrongCount(L, display, argc, expected, luabind::kLineEnd);
    }
}

// The layer's settings, made and set as its user object when it has none. A
// user object of any other kind is the script's or the engine's own: it is
// left alone and the call refused.
LayerScriptInput* settingsFor(lua_State* L, Layer* layer, const char* display)
{
    if (LayerScriptInput* input = LayerScriptInput::of(layer)) {
        return input;
    }
    if (layer->getUserObject()) {
        // luaL_error does not return, so the null results below only satisfy the compiler. That is
        // why callers use the pointer from settingsFor without testing it.
        luaL_error(L, "%s: the layer's user object is in use, so its input settings cannot be kept there", display);
        return nullptr;
    }
    LayerScriptInput* input = LayerScriptInput::create();
    if (!input) {
        luaL_error(L, "%s: out of memory", display);
        return nullptr;
    }
    layer->setUserObject(input);
    return input;
}

// Remakes the touch listener from changed settings while touch is on.
void rebuild(Layer* layer)
{
    LayerScriptInput* input = LayerScriptInput::of(layer);
    if (input && input->touchEnabled.value_or(false)) {
        setTouchEnabledForLayer(layer, false);
        setTouchEnabledForLayer(layer, true);
    }
}

// Sets one of the touch listener's settings (its default when unset is
// absent); only a change remakes the listener.
template <class T>
void changeTouchSetting(Layer* layer, std::optional<T>& setting, T absent, T value)
{
    // An unset setting compares as its default, so writing the default to it neither stores a
    // value nor remakes the listener. With touchMode unset, ALL_AT_ONCE changes nothing, while
    // ONE_BY_ONE is stored and causes a rebuild.
    if (setting.value_or(absent) != value) {
        setting = value;
        rebuild(layer);
    }
}

EventListener* makeOneByOne(Layer* layer, bool swallow)
{
    auto* listener = EventListenerTouchOneByOne::create();
    if (!listener) {
        return nullptr;
    }
    listener->setSwallowTouches(swallow);
    // The layer is used unheld: its settings take this listener out of the
    // dispatcher before the layer is gone.
    listener->onTouchBegan = [layer](Touch* touch, Event* event) {
        TouchScriptData data(kBegan, keyOf(layer), touch, event);
        return sendToScript(kTouchEvent, &data) != 0;
    };
    // Builds the callback for one step of the touch. The inner function copies the layer pointer
    // and the action, so it stays valid after this local helper is gone. The script's answer is
    // dropped here.
    auto phase = [layer](int action) {
        return [layer, action](Touch* touch, Event* event) {
            TouchScriptData data(action, keyOf(layer), touch, event);
            sendToScript(kTouchEvent, &data);
        };
    };
    listener->onTouchMoved = phase(kMoved);
    listener->onTouchEnded = phase(kEnded);
    listener->onTouchCancelled = phase(kCancelled);
    return listener;
}

// Reports the touches of an event together as one list. Nothing is claimed or swallowed in this
// form, so the swallow setting has no effect while the layer is in this mode.
EventListener* makeAllAtOnce(Layer* layer)
{
    auto* listener = EventListenerTouchAllAtOnce::create();
    if (!listener) {
        return nullptr;
    }
    auto phase = [layer](int action) {
        return [layer, action](const std::vector<Touch*>& touches, Event* event) {
            TouchesScriptData data(action, keyOf(layer), touches, event);
            sendToScript(kTouchesEvent, &data);
        };
    };
    listener->onTouchesBegan = phase(kBegan);
    listener->onTouchesMoved = phase(kMoved);
    listener->onTouchesEnded = phase(kEnded);
    listener->onTouchesCancelled = phase(kCancelled);
    return listener;
}

EventListener* makeKeyboard(Layer* layer)
{
    auto* listener = EventListenerKeyboard::create();
    if (!listener) {
        return nullptr;
    }
    // Only a key coming up is reported.
    listener->onKeyPressed = [](EventKeyboard::KeyCode, Event*) {};
    // The key code reaches the script as the enum's integer value. The layer is held unretained,
    // on the same terms as in makeOneByOne.
    listener->onKeyReleased = [layer](EventKeyboard::KeyCode code, Event*) {
        KeypadScriptData data(static_cast<int>(code), keyOf(layer));
        sendToScript(kKeypadEvent, &data);
    };
    return listener;
}

// May return null like the other make functions; store then ignores it and the input simply has no
// listener.
EventListener* makeAcceleration(Layer* layer)
{
    return EventListenerAcceleration::create([layer](Acceleration* acc, Event*) {
        BasicScriptData data(keyOf(layer), acc);
        sendToScript(kAccelerometerEvent, &data);
    });
}

// Takes the kind's listeners out of the dispatcher (the settings keep them
// and every switch as it was) and drops the handler.
int unregisterHandler(lua_State* L, const char* binding, const char* display, HandlerType type,
                      std::initializer_list<Slot> slots)
{
    Layer* layer = layerSelf(L, binding);
    checkCount(L, display, 0);
    if (LayerScriptInput* input = LayerScriptInput::of(layer)) {
        for (Slot slot : slots) {
            input->takeOut(slot, true);
        }
    }
    ScriptHandlerMgr::getInstance()->removeObjectHandler(keyOf(layer), type);
    return 0;
}

// A reader's result: the value with its default, none without settings.
template <class T>
int pushSetting(lua_State* L, const char* binding, const char* display, std::optional<T> LayerScriptInput::*field,
                T absent)
{
    Layer* layer = layerSelf(L, binding);
    checkCount(L, display, 0);
    LayerScriptInput* input = LayerScriptInput::of(layer);
    if (!input) {
        return 0;
    }
    const T value = (input->*field).value_or(absent);
    if constexpr (std::is_same<T, bool>::value) {
        lua_pushboolean(L, value);
    } else {
        lua_pushnumber(L, value);
    }
    return 1;
}

// The writer of a touch setting that pushSetting reads.
template <class T>
int setTouchSettingFrom(lua_State* L, const char* binding, const char* display,
                        std::optional<T> LayerScriptInput::*field, T absent)
{
    Layer* layer = layerSelf(L, binding);
    checkCount(L, display, 1);
    T value{};
    if constexpr (std::is_same<T, bool>::value) {
        value = boolAt(L, 2);
    } else {
        value = intAt(L, 2);
    }
    LayerScriptInput* input = settingsFor(L, layer, display);
    changeTouchSetting(layer, input->*field, absent, value);
    return 0;
}

// Switches the keyboard or the accelerometer input: the setting, the
// listener in the slot taken out and, when on, one made anew. onSwitch, when
// given, hears the new state before the listener is stored.
int switchInput(lua_State* L, const char* binding, const char* display, std::optional<bool> LayerScriptInput::*field,
                Slot slot, EventListener* (*make)(Layer*), void (*onSwitch)(bool))
{
    Layer* layer = layerSelf(L, binding);
    checkCount(L, display, 1);
    const bool enabled = boolAt(L, 2);
    LayerScriptInput* input = settingsFor(L, layer, display);
    // There is no test for a change: switching on twice replaces the listener, and because the old
    // one is taken out first, two are never registered at once. Switching off leaves the old
    // listener stored but idle.
    input->*field = enabled;
    input->takeOut(slot, true);
    if (onSwitch) {
        onSwitch(enabled);
    }
    if (enabled) {
        // The 0 is the priority, so keyboard and accelerometer listeners follow scene graph order
        // whatever touch priority the layer has.
        input->store(slot, make(layer), layer, 0);
    }
    return 0;
}

} // namespace

// Applies the touch switch to a layer, making its settings if needed. A null layer or a foreign
// user object makes it return silently, whereas the Lua setter calls settingsFor first to raise an
// error. With touch on, the listener is always built anew from the current mode, priority and
// swallow setting.
void setTouchEnabledForLayer(Layer* layer, bool enabled)
{
    LayerScriptInput* input = LayerScriptInput::of(layer);
    if (!input) {
        if (!layer || layer->getUserObject()) {
            return;
        }
        input = LayerScriptInput::create();
        if (!input) {
            return;
        }
        layer->setUserObject(input);
    }
    // Recorded before the dispatcher is looked for, so a layer without one still remembers the
    // switch and reports it to the script.
    input->touchEnabled = enabled;
    if (!layer->getEventDispatcher()) {
        return;
    }
    // Both touch slots are emptied because the mode may have changed since the listener was made;
    // clearing only the current mode's slot would leave the other kind registered.
    input->takeOut(Slot::TouchAllAtOnce, false);
    input->takeOut(Slot::TouchOneByOne, false);
    if (!enabled) {
        return;
    }
    const int priority = input->priority.value_or(0);
    // Any mode number other than ALL_AT_ONCE selects the one-by-one listener. The setter does not
    // restrict the number, so this test decides what an unknown one means.
    if (input->touchMode.value_or(Layer::ALL_AT_ONCE) != Layer::ALL_AT_ONCE) {
        input->store(Slot::TouchOneByOne, makeOneByOne(layer, input->swallowTouches.value_or(false)), layer, priority);
    } else {
        input->store(Slot::TouchAllAtOnce, makeAllAtOnce(layer), layer, priority);
    }
}

namespace {

// Takes the function, then optionally multi-touch, priority and swallowing. Given only the
// function, it selects one-by-one, priority 0 and swallowing on. This does not enable touch; if
// touch is already on, each setting that changes remakes the listener. From untouched defaults
// that is two rebuilds, for the mode and for swallowing, as priority 0 equals its default.
int lua_fw_Layer_registerScriptTouchHandler(lua_State* L)
{
    Layer* layer = layerSelf(L, "lua_fw_Layer_registerScriptTouchHandler");
    const int argc = lua_gettop(L) - 1;
    if (argc < 1 || argc > 4) {
        return luabind::wrongCount(L, "fw.Layer:registerScriptTouchHandler", argc, 1, luabind::kLineEnd);
    }
    const bool multiTouches = argc >= 2 && boolAt(L, 3);
    // An omitted priority or swallow flag is not left as it was: it is set to 0 or true,
    // overwriting what an earlier call or setSwallowsTouches chose.
    const int priority = argc >= 3 ? intAt(L, 4) : 0;
    const bool swallow = argc == 4 ? boolAt(L, 5) : true;
    // Refused before a function reference is taken that nothing would hold.
    LayerScriptInput* input = settingsFor(L, layer, "fw.Layer:registerScriptTouchHandler");
    const int handler = toluafix_ref_function(L, 2, 0);

    const int mode = multiTouches ? Layer::ALL_AT_ONCE : Layer::ONE_BY_ONE;
    changeTouchSetting(layer, input->touchMode, static_cast<int>(Layer::ALL_AT_ONCE), mode);
    changeTouchSetting(layer, input->priority, 0, priority);
    changeTouchSetting(layer, input->swallowTouches, false, swallow);
    // Filed last, once the listener is in its final form, and under the same key the listener's
    // callbacks send.
    ScriptHandlerMgr::getInstance()->setObjectHandler(keyOf(layer), handler, HandlerType::LAYER_TOUCHES);
    return 0;
}

int lua_fw_Layer_unregisterScriptTouchHandler(lua_State* L)
{
    return unregisterHandler(L, "lua_fw_Layer_unregisterScriptTouchHandler", "fw.Layer:unregisterScriptTouchHandler",
                             HandlerType::LAYER_TOUCHES, {Slot::TouchAllAtOnce, Slot::TouchOneByOne});
}

// Key events only reach this handler while setKeyboardEnabled(true) has a listener registered.
int lua_fw_Layer_registerScriptKeypadHandler(lua_State* L)
{
    return registerObjectHandler<Layer>(L, "fw.Layer", "lua_fw_Layer_registerScriptKeypadHandler",
                                        "fw.Layer:registerScriptKeypadHandler", HandlerType::LAYER_KEYPAD);
}

int lua_fw_Layer_unregisterScriptKeypadHandler(lua_State* L)
{
    return unregisterHandler(L, "lua_fw_Layer_unregisterScriptKeypadHandler", "fw.Layer:unregisterScriptKeypadHandler",
                             HandlerType::LAYER_KEYPAD, {Slot::Keyboard});
}

int lua_fw_Layer_registerScriptAccelerateHandler(lua_State* L)
{
    return registerObjectHandler<Layer>(L, "fw.Layer", "lua_fw_Layer_registerScriptAccelerateHandler",
                                        "fw.Layer:registerScriptAccelerateHandler", HandlerType::LAYER_ACCELEROMETER);
}

int lua_fw_Layer_unregisterScriptAccelerateHandler(lua_State* L)
{
    // The device's accelerometer stays switched as it was.
    return unregisterHandler(L, "lua_fw_Layer_unregisterScriptAccelerateHandler",
                             "fw.Layer:unregisterScriptAccelerateHandler", HandlerType::LAYER_ACCELEROMETER,
                             {Slot::Acceleration});
}

int lua_fw_Layer_setTouchEnabled(lua_State* L)
{
    Layer* layer = layerSelf(L, "lua_fw_Layer_setTouchEnabled");
    checkCount(L, "fw.Layer:setTouchEnabled", 1);
    // Called for its error: it refuses a layer whose user object is something else, a case the
    // next call would pass over without a word. The settings it makes are then found there.
    settingsFor(L, layer, "fw.Layer:setTouchEnabled");
    setTouchEnabledForLayer(layer, boolAt(L, 2));
    return 0;
}

int lua_fw_Layer_isTouchEnabled(lua_State* L)
{
    return pushSetting(L, "lua_fw_Layer_isTouchEnabled", "fw.Layer:isTouchEnabled", &LayerScriptInput::touchEnabled,
                       false);
}

int lua_fw_Layer_setTouchMode(lua_State* L)
{
    return setTouchSettingFrom(L, "lua_fw_Layer_setTouchMode", "fw.Layer:setTouchMode", &LayerScriptInput::touchMode,
                               static_cast<int>(Layer::ALL_AT_ONCE));
}

int lua_fw_Layer_getTouchMode(lua_State* L)
{
    return pushSetting(L, "lua_fw_Layer_getTouchMode", "fw.Layer:getTouchMode", &LayerScriptInput::touchMode,
                       static_cast<int>(Layer::ALL_AT_ONCE));
}

int lua_fw_Layer_setSwallowsTouches(lua_State* L)
{
    return setTouchSettingFrom(L, "lua_fw_Layer_setSwallowsTouches", "fw.Layer:setSwallowsTouches",
                               &LayerScriptInput::swallowTouches, false);
}

int lua_fw_Layer_isSwallowsTouches(lua_State* L)
{
    return pushSetting(L, "lua_fw_Layer_isSwallowsTouches", "fw.Layer:isSwallowsTouches",
                       &LayerScriptInput::swallowTouches, false);
}

int lua_fw_Layer_setKeyboardEnabled(lua_State* L)
{
    return switchInput(L, "lua_fw_Layer_setKeyboardEnabled", "fw.Layer:setKeyboardEnabled",
                       &LayerScriptInput::keyboardEnabled, Slot::Keyboard, makeKeyboard, nullptr);
}

int lua_fw_Layer_isKeyboardEnabled(lua_State* L)
{
    return pushSetting(L, "lua_fw_Layer_isKeyboardEnabled", "fw.Layer:isKeyboardEnabled",
                       &LayerScriptInput::keyboardEnabled, false);
}

// The device is switched before the layer's listener is stored. That switch takes no layer, so it
// is one state for the whole device, while the setting read by isAccelerometerEnabled belongs to
// this layer.
int lua_fw_Layer_setAccelerometerEnabled(lua_State* L)
{
    return switchInput(L, "lua_fw_Layer_setAccelerometerEnabled", "fw.Layer:setAccelerometerEnabled",
                       &LayerScriptInput::accelerometerEnabled, Slot::Acceleration, makeAcceleration,
                       &Device::setAccelerometerEnabled);
}

int lua_fw_Layer_isAccelerometerEnabled(lua_State* L)
{
    return pushSetting(L, "lua_fw_Layer_isAccelerometerEnabled", "fw.Layer:isAccelerometerEnabled",
                       &LayerScriptInput::accelerometerEnabled, false);
}

int lua_fw_Layer_setAccelerometerInterval(lua_State* L)
{
    // Only checks that the object is a layer. The interval goes straight to the device and is not
    // kept in the layer's settings, so no listener is remade and there is nothing to read back.
    layerSelf(L, "lua_fw_Layer_setAccelerometerInterval");
    checkCount(L, "fw.Layer:setAccelerometerInterval", 1);
    Device::setAccelerometerInterval(static_cast<float>(tolua_tonumber(L, 2, 0)));
    return 0;
}

// ---- fw.LayerColor and fw.LayerMultiplex ------------------------------------

int lua_fw_LayerColor_setBlendFunc_manual(lua_State* L)
{
    return setBlendFuncWithFactors<LayerColor>(L, "fw.LayerColor", "lua_fw_LayerColor_setBlendFunc",
                                               lua_fw_LayerColor_setBlendFunc);
}

// Takes the layers as separate arguments: create(a, b, c) has argc 3 and the layers at stack
// indexes 2 to 4. At least one is required.
int lua_fw_LayerMultiplex_create(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    if (argc < 1) {
        return luabind::wrongCount(L, "fw.LayerMultiplex:create", argc, 1, luabind::kLineEnd);
    }
    // Checked before anything is held: the error does not return here. Any
    // object but a layer would be shown as one.
    if (!allTakeAs<Layer>(L, 2)) {
        return luaL_error(L, "error in tolua_fw_LayerMultiplex_create \n");
    }
    Vector<Layer*> layers = objectsFrom<Layer>(L);
    object_to_luaval<LayerMultiplex>(L, "fw.LayerMultiplex", LayerMultiplex::create(layers));
    return 1;
}

} // namespace

// Pairs each Lua method name with its function, class by class. A new binding reaches scripts only
// once it has an entry here. The arrays are static, so they still exist after the rows have been
// returned.
TableRows layersRows()
{
    static const Entry kLayer[] = {
        {"registerScriptTouchHandler", lua_fw_Layer_registerScriptTouchHandler},
        {"unregisterScriptTouchHandler", lua_fw_Layer_unregisterScriptTouchHandler},
        {"registerScriptKeypadHandler", lua_fw_Layer_registerScriptKeypadHandler},
        {"unregisterScriptKeypadHandler", lua_fw_Layer_unregisterScriptKeypadHandler},
        {"registerScriptAccelerateHandler", lua_fw_Layer_registerScriptAccelerateHandler},
        {"unregisterScriptAccelerateHandler", lua_fw_Layer_unregisterScriptAccelerateHandler},
        {"setTouchEnabled", lua_fw_Layer_setTouchEnabled},
        {"isTouchEnabled", lua_fw_Layer_isTouchEnabled},
        {"setTouchMode", lua_fw_Layer_setTouchMode},
        {"getTouchMode", lua_fw_Layer_getTouchMode},
        {"setSwallowsTouches", lua_fw_Layer_setSwallowsTouches},
        {"isSwallowsTouches", lua_fw_Layer_isSwallowsTouches},
        {"setKeyboardEnabled", lua_fw_Layer_setKeyboardEnabled},
        {"isKeyboardEnabled", lua_fw_Layer_isKeyboardEnabled},
        {"setAccelerometerEnabled", lua_fw_Layer_setAccelerometerEnabled},
        {"isAccelerometerEnabled", lua_fw_Layer_isAccelerometerEnabled},
        {"setAccelerometerInterval", lua_fw_Layer_setAccelerometerInterval},
    };
    static const Entry kLayerColor[] = {{"setBlendFunc", lua_fw_LayerColor_setBlendFunc_manual}};
    static const Entry kLayerMultiplex[] = {{"create", lua_fw_LayerMultiplex_create}};
    static const ClassRow kRows[] = {
        classRow("fw.Layer", kLayer),
        classRow("fw.LayerColor", kLayerColor),
        classRow("fw.LayerMultiplex", kLayerMultiplex),
    };
    return tableRows(kRows);
}

} // namespace fw::luamanual
