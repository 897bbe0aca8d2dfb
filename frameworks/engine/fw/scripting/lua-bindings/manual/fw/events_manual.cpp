#include "scripting/lua-bindings/manual/fw/events_manual.hpp"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "base/EventCustom.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerMouse.h"
#include "base/EventListenerTouch.h"
#include "base/EventMouse.h"
#include "base/ScriptSupport.h"
#include "base/fwCreate.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
}

namespace fw {

namespace {

using HandlerType = ScriptHandlerMgr::HandlerType;

// Handlers are filed under the listener's object address.
void* keyOf(EventListener* listener)
{
    return static_cast<Ref*>(listener);
}

// Hands the record to the Lua engine for the listener's handler of the type;
// the handler's answer, 0 without an engine or a handler.
int sendToHandler(EventListener* listener, HandlerType type, void* record)
{
    LuaEngine* engine = LuaEngine::peekInstance();
    if (!engine) {
        return 0;
    }
    BasicScriptData data(keyOf(listener), record);
    return engine->handleEvent(type, &data);
}

// Gives the copy a reference of its own to the source's function of the type
// (so that dropping one does not drop the other); false when the source has
// none or no engine can make the reference.
bool copyHandler(EventListener* source, EventListener* copy, HandlerType type)
{
    if (!source || !copy) {
        return false;
    }
    ScriptHandlerMgr* registry = ScriptHandlerMgr::getInstance();
    const int handler = registry->getObjectHandler(keyOf(source), type);
    ScriptEngineProtocol* engine = ScriptEngineManager::peekScriptEngine();
    if (handler == 0 || !engine) {
        return false;
    }
    const int own = engine->reallocateScriptHandler(handler);
    if (own <= 0) {
        return false;
    }
    registry->addObjectHandler(keyOf(copy), own, type);
    return true;
}

// A listener that never reached a script has no Lua id, so its death is not
// reported to the engine: its handlers would outlive it and pass to the next
// object at its address.
void dropHandlers(EventListener* listener)
{
    if (LuaEngine::peekInstance()) {
        ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(keyOf(listener));
    }
}

} // namespace

LuaEventListenerCustom* LuaEventListenerCustom::create(const std::string& eventName)
{
    return createInitialized<LuaEventListenerCustom>([&](LuaEventListenerCustom* listener) {
        return listener->init(eventName, [listener](EventCustom* event) {
            sendToHandler(listener, HandlerType::LISTENER_CUSTOM, event);
        });
    });
}

LuaEventListenerCustom::~LuaEventListenerCustom()
{
    dropHandlers(this);
}

LuaEventListenerCustom* LuaEventListenerCustom::clone()
{
    LuaEventListenerCustom* copy = create(_listenerID);
    copyHandler(this, copy, HandlerType::LISTENER_CUSTOM);
    return copy;
}

LuaEventListenerAcceleration* LuaEventListenerAcceleration::create()
{
    return createInitialized<LuaEventListenerAcceleration>([](LuaEventListenerAcceleration* listener) {
        return listener->init([listener](Acceleration* acc, Event* event) {
            AccelerationHandlerData record(acc, event);
            sendToHandler(listener, HandlerType::LISTENER_ACCELERATION, &record);
        });
    });
}

LuaEventListenerAcceleration::~LuaEventListenerAcceleration()
{
    dropHandlers(this);
}

LuaEventListenerAcceleration* LuaEventListenerAcceleration::clone()
{
    LuaEventListenerAcceleration* copy = create();
    copyHandler(this, copy, HandlerType::LISTENER_ACCELERATION);
    return copy;
}

} // namespace fw

namespace fw::luamanual {

namespace {

using HandlerType = ScriptHandlerMgr::HandlerType;
using luabind::self;

// What the hand-written bindings of one listener class need: its Lua type,
// the record its script callbacks are handed and its callback members with
// the handler type that fills each, in the order a clone copies them.
template <class T>
struct Kind;

// One callback member of a listener and the handler type that fills it.
template <class T, class Callback>
struct Slot {
    HandlerType type;
    Callback T::*member;
};

template <>
struct Kind<EventListenerKeyboard> {
    static constexpr const char* luaType = "fw.EventListenerKeyboard";
    using Record = KeyboardHandlerData;
    static constexpr Slot<EventListenerKeyboard, decltype(EventListenerKeyboard::onKeyPressed)> slots[] = {
        {HandlerType::KEYBOARD_PRESSED, &EventListenerKeyboard::onKeyPressed},
        {HandlerType::KEYBOARD_RELEASED, &EventListenerKeyboard::onKeyReleased},
    };
};

// The began callback answers (the handler's answer claims the touch), so it
// is no slot: it is filled apart and copied first.
template <>
struct Kind<EventListenerTouchOneByOne> {
    static constexpr const char* luaType = "fw.EventListenerTouchOneByOne";
    using Record = TouchHandlerData;
    static constexpr Slot<EventListenerTouchOneByOne, EventListenerTouchOneByOne::ccTouchCallback> slots[] = {
        {HandlerType::TOUCH_MOVED, &EventListenerTouchOneByOne::onTouchMoved},
        {HandlerType::TOUCH_ENDED, &EventListenerTouchOneByOne::onTouchEnded},
        {HandlerType::TOUCH_CANCELLED, &EventListenerTouchOneByOne::onTouchCancelled},
    };
};

template <>
struct Kind<EventListenerTouchAllAtOnce> {
    static constexpr const char* luaType = "fw.EventListenerTouchAllAtOnce";
    using Record = TouchesHandlerData;
    static constexpr Slot<EventListenerTouchAllAtOnce, EventListenerTouchAllAtOnce::ccTouchesCallback> slots[] = {
        {HandlerType::TOUCHES_BEGAN, &EventListenerTouchAllAtOnce::onTouchesBegan},
        {HandlerType::TOUCHES_MOVED, &EventListenerTouchAllAtOnce::onTouchesMoved},
        {HandlerType::TOUCHES_ENDED, &EventListenerTouchAllAtOnce::onTouchesEnded},
        {HandlerType::TOUCHES_CANCELLED, &EventListenerTouchAllAtOnce::onTouchesCancelled},
    };
};

template <>
struct Kind<EventListenerMouse> {
    static constexpr const char* luaType = "fw.EventListenerMouse";
    using Record = MouseHandlerData;
    static constexpr Slot<EventListenerMouse, decltype(EventListenerMouse::onMouseDown)> slots[] = {
        {HandlerType::MOUSE_DOWN, &EventListenerMouse::onMouseDown},
        {HandlerType::MOUSE_MOVE, &EventListenerMouse::onMouseMove},
        {HandlerType::MOUSE_SCROLL, &EventListenerMouse::onMouseScroll},
        {HandlerType::MOUSE_UP, &EventListenerMouse::onMouseUp},
    };
};

template <class T>
constexpr bool kHasBegan = std::is_same<T, EventListenerTouchOneByOne>::value;

// A callback's argument as its record takes it: a key code as its number.
template <class A>
decltype(auto) recordArgument(A&& argument)
{
    if constexpr (std::is_enum<std::decay_t<A>>::value) {
        return static_cast<int>(argument);
    } else {
        return std::forward<A>(argument);
    }
}

// Puts into the listener's callback for the type one that hands the script
// handler of the type a record of its arguments; callers pass only the types
// the class accepts.
template <class T>
void fill(T* listener, HandlerType type)
{
    if constexpr (kHasBegan<T>) {
        if (type == HandlerType::TOUCH_BEGAN) {
            listener->onTouchBegan = [listener](Touch* touch, Event* event) {
                TouchHandlerData record(touch, event);
                return sendToHandler(listener, HandlerType::TOUCH_BEGAN, &record) != 0;
            };
            return;
        }
    }
    for (const auto& slot : Kind<T>::slots) {
        if (slot.type == type) {
            listener->*slot.member = [listener, type](auto&&... arguments) {
                typename Kind<T>::Record record(recordArgument(arguments)...);
                sendToHandler(listener, type, &record);
            };
            return;
        }
    }
}

template <class T>
bool accepts(HandlerType type)
{
    if (kHasBegan<T> && type == HandlerType::TOUCH_BEGAN) {
        return true;
    }
    for (const auto& slot : Kind<T>::slots) {
        if (slot.type == type) {
            return true;
        }
    }
    return false;
}

// A script's number as a handler type; false for one with no int form.
bool handlerTypeAt(lua_State* L, int index, HandlerType* out)
{
    const double value = tolua_tonumber(L, index, 0);
    if (!(value >= -2147483648.0 && value < 2147483648.0)) {
        return false;
    }
    *out = static_cast<HandlerType>(static_cast<int>(std::trunc(value)));
    return true;
}

// The texts a listener binding's errors name, "fw.<Class>:<method>" and
// "lua_fw_<Class>_<method>"; made on the call's stack, only when one is
// raised.
template <class T>
struct MethodTexts {
    explicit MethodTexts(const char* method)
    {
        const char* type = Kind<T>::luaType;
        std::snprintf(display, sizeof(display), "%s:%s", type, method);
        std::snprintf(binding, sizeof(binding), "lua_fw_%s_%s", type + std::strlen("fw."), method);
    }
    char display[96];
    char binding[96];
};

// The listener a method is called on, or raises.
template <class T>
T* listenerSelf(lua_State* L, const char* method)
{
    if (void* raw = luabind::receiver(L, Kind<T>::luaType)) {
        return luabind::Self<T>(raw).get();
    }
    // Looked up again only to raise its error with the binding's name.
    return self<T>(L, Kind<T>::luaType, MethodTexts<T>(method).binding).get();
}

// Raises unless the method was given `expected` arguments.
template <class T>
void requireListenerCount(lua_State* L, const char* method, int expected)
{
    if (lua_gettop(L) - 1 != expected) {
        luabind::requireCount(L, MethodTexts<T>(method).display, expected, luabind::kLineEnd);
    }
}

template <class T>
int pushListener(lua_State* L, T* listener)
{
    if (!listener) {
        return 0;
    }
    object_to_luaval<T>(L, Kind<T>::luaType, listener);
    return 1;
}

template <class T>
int create(lua_State* L)
{
    requireListenerCount<T>(L, "create", 0);
    return pushListener<T>(L, T::create());
}

template <class T>
int registerScriptHandler(lua_State* L)
{
    T* listener = listenerSelf<T>(L, "registerScriptHandler");
    requireListenerCount<T>(L, "registerScriptHandler", 2);
    HandlerType type{};
    // A type the class has no callback for is ignored, before a reference is
    // taken that nothing would hold.
    if (!handlerTypeAt(L, 3, &type) || !accepts<T>(type)) {
        return 0;
    }
    ScriptHandlerMgr* registry = ScriptHandlerMgr::getInstance();
    const int handler = toluafix_ref_function(L, 2, 0);
    registry->setObjectHandler(keyOf(listener), handler, type);
    if (handler != 0) {
        fill(listener, type);
    }
    return 0;
}

// Gives the copy the source's handler of the type and the callback for it.
template <class T>
void copyCallback(T* source, T* copy, HandlerType type)
{
    if (copyHandler(source, copy, type)) {
        fill(copy, type);
    }
}

// A new listener with the source's script handlers (references of its own)
// and, one by one, its swallowing; native callbacks and the dispatcher's
// registration are not copied.
template <class T>
int clone(lua_State* L)
{
    T* source = listenerSelf<T>(L, "clone");
    requireListenerCount<T>(L, "clone", 0);
    T* copy = T::create();
    if (!copy) {
        return 0;
    }
    if constexpr (kHasBegan<T>) {
        copyCallback(source, copy, HandlerType::TOUCH_BEGAN);
    }
    for (const auto& slot : Kind<T>::slots) {
        copyCallback(source, copy, slot.type);
    }
    if constexpr (kHasBegan<T>) {
        copy->setSwallowTouches(source->isSwallowTouches());
    }
    return pushListener<T>(L, copy);
}

// The methods every script listener class gains.
template <class T>
const Entry kListenerEntries[] = {
    {"create", create<T>},
    {"registerScriptHandler", registerScriptHandler<T>},
    {"clone", clone<T>},
};

int lua_fw_EventListenerCustom_create(lua_State* L)
{
    luabind::requireCount(L, "fw.EventListenerCustom:create", 2, luabind::kLineEnd);
    // Strings and numbers give their text; anything else the empty name.
    std::string name;
    if (lua_type(L, 2) == LUA_TSTRING || lua_type(L, 2) == LUA_TNUMBER) {
        size_t length = 0;
        const char* text = lua_tolstring(L, 2, &length);
        name.assign(text, length);
    }
    LuaEventListenerCustom* listener = LuaEventListenerCustom::create(name);
    if (!listener) {
        lua_pushnil(L);
        return 1;
    }
    if (const int handler = toluafix_ref_function(L, 3, 0)) {
        ScriptHandlerMgr::getInstance()->addObjectHandler(keyOf(listener), handler, HandlerType::LISTENER_CUSTOM);
    }
    object_to_luaval<EventListenerCustom>(L, "fw.EventListenerCustom", listener);
    return 1;
}

int lua_fw_EventListenerAcceleration_create(lua_State* L)
{
    luabind::requireCount(L, "fw.EventListenerAcceleration:create", 1, luabind::kLineEnd);
    LuaEventListenerAcceleration* listener = LuaEventListenerAcceleration::create();
    if (!listener) {
        lua_pushnil(L);
        return 1;
    }
    if (const int handler = toluafix_ref_function(L, 2, 0)) {
        ScriptHandlerMgr::getInstance()->addObjectHandler(keyOf(listener), handler, HandlerType::LISTENER_ACCELERATION);
    }
    object_to_luaval<EventListenerAcceleration>(L, "fw.EventListenerAcceleration", listener);
    return 1;
}

} // namespace

void registerScriptListenerTypes()
{
    g_luaType[typeid(LuaEventListenerCustom).name()] = "fw.EventListenerCustom";
    g_luaType[typeid(LuaEventListenerAcceleration).name()] = "fw.EventListenerAcceleration";
}

TableRows eventsRows()
{
    static const Entry kEventListenerCustom[] = {{"create", lua_fw_EventListenerCustom_create}};
    static const Entry kEventListenerAcceleration[] = {{"create", lua_fw_EventListenerAcceleration_create}};
    static const ClassRow kRows[] = {
        classRow(Kind<EventListenerKeyboard>::luaType, kListenerEntries<EventListenerKeyboard>),
        classRow(Kind<EventListenerTouchOneByOne>::luaType, kListenerEntries<EventListenerTouchOneByOne>),
        classRow(Kind<EventListenerTouchAllAtOnce>::luaType, kListenerEntries<EventListenerTouchAllAtOnce>),
        classRow(Kind<EventListenerMouse>::luaType, kListenerEntries<EventListenerMouse>),
        classRow("fw.EventListenerCustom", kEventListenerCustom),
        classRow("fw.EventListenerAcceleration", kEventListenerAcceleration),
    };
    return tableRows(kRows);
}

} // namespace fw::luamanual
