#include "scripting/lua-bindings/manual/fw/events_manual.hpp"

#include <cmath>
#include <cstddef>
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

// What the hand-written bindings of one listener class need: its names, the
// handler types it takes (in the order a clone copies them) and how it puts
// a script callback for a type into its callbacks.
template <class T>
struct Kind;

// One callback member of a listener and the handler type that fills it.
template <class T, class Callback>
struct Slot {
    HandlerType type;
    Callback T::*member;
};

// Puts the callback into the member the type names; callers pass only the
// types the class accepts.
template <class T, class Callback, std::size_t N, class Fn>
void assignSlot(T* listener, HandlerType type, const Slot<T, Callback> (&slots)[N], Fn&& callback)
{
    for (const Slot<T, Callback>& slot : slots) {
        if (slot.type == type) {
            listener->*slot.member = std::forward<Fn>(callback);
            return;
        }
    }
}

template <>
struct Kind<EventListenerKeyboard> {
    static constexpr const char* luaType = "fw.EventListenerKeyboard";
    static constexpr const char* createDisplay = "fw.EventListenerKeyboard:create";
    static constexpr const char* registerDisplay = "fw.EventListenerKeyboard:registerScriptHandler";
    static constexpr const char* cloneDisplay = "fw.EventListenerKeyboard:clone";
    static constexpr const char* registerBinding = "lua_fw_EventListenerKeyboard_registerScriptHandler";
    static constexpr const char* cloneBinding = "lua_fw_EventListenerKeyboard_clone";
    static constexpr HandlerType types[] = {HandlerType::KEYBOARD_PRESSED, HandlerType::KEYBOARD_RELEASED};
    static constexpr Slot<EventListenerKeyboard, decltype(EventListenerKeyboard::onKeyPressed)> slots[] = {
        {HandlerType::KEYBOARD_PRESSED, &EventListenerKeyboard::onKeyPressed},
        {HandlerType::KEYBOARD_RELEASED, &EventListenerKeyboard::onKeyReleased},
    };

    static void fill(EventListenerKeyboard* listener, HandlerType type)
    {
        assignSlot(listener, type, slots, [listener, type](EventKeyboard::KeyCode code, Event* event) {
            KeyboardHandlerData record(static_cast<int>(code), event);
            sendToHandler(listener, type, &record);
        });
    }
};

template <>
struct Kind<EventListenerTouchOneByOne> {
    static constexpr const char* luaType = "fw.EventListenerTouchOneByOne";
    static constexpr const char* createDisplay = "fw.EventListenerTouchOneByOne:create";
    static constexpr const char* registerDisplay = "fw.EventListenerTouchOneByOne:registerScriptHandler";
    static constexpr const char* cloneDisplay = "fw.EventListenerTouchOneByOne:clone";
    static constexpr const char* registerBinding = "lua_fw_EventListenerTouchOneByOne_registerScriptHandler";
    static constexpr const char* cloneBinding = "lua_fw_EventListenerTouchOneByOne_clone";
    static constexpr HandlerType types[] = {HandlerType::TOUCH_BEGAN, HandlerType::TOUCH_MOVED,
                                            HandlerType::TOUCH_ENDED, HandlerType::TOUCH_CANCELLED};
    // The began callback answers, so it is set apart from these.
    static constexpr Slot<EventListenerTouchOneByOne, EventListenerTouchOneByOne::ccTouchCallback> slots[] = {
        {HandlerType::TOUCH_MOVED, &EventListenerTouchOneByOne::onTouchMoved},
        {HandlerType::TOUCH_ENDED, &EventListenerTouchOneByOne::onTouchEnded},
        {HandlerType::TOUCH_CANCELLED, &EventListenerTouchOneByOne::onTouchCancelled},
    };

    static void fill(EventListenerTouchOneByOne* listener, HandlerType type)
    {
        if (type == HandlerType::TOUCH_BEGAN) {
            // The handler's answer claims the touch.
            listener->onTouchBegan = [listener](Touch* touch, Event* event) {
                TouchHandlerData record(touch, event);
                return sendToHandler(listener, HandlerType::TOUCH_BEGAN, &record) != 0;
            };
            return;
        }
        assignSlot(listener, type, slots, [listener, type](Touch* touch, Event* event) {
            TouchHandlerData record(touch, event);
            sendToHandler(listener, type, &record);
        });
    }
};

template <>
struct Kind<EventListenerTouchAllAtOnce> {
    static constexpr const char* luaType = "fw.EventListenerTouchAllAtOnce";
    static constexpr const char* createDisplay = "fw.EventListenerTouchAllAtOnce:create";
    static constexpr const char* registerDisplay = "fw.EventListenerTouchAllAtOnce:registerScriptHandler";
    static constexpr const char* cloneDisplay = "fw.EventListenerTouchAllAtOnce:clone";
    static constexpr const char* registerBinding = "lua_fw_EventListenerTouchAllAtOnce_registerScriptHandler";
    static constexpr const char* cloneBinding = "lua_fw_EventListenerTouchAllAtOnce_clone";
    static constexpr HandlerType types[] = {HandlerType::TOUCHES_BEGAN, HandlerType::TOUCHES_MOVED,
                                            HandlerType::TOUCHES_ENDED, HandlerType::TOUCHES_CANCELLED};
    static constexpr Slot<EventListenerTouchAllAtOnce, EventListenerTouchAllAtOnce::ccTouchesCallback> slots[] = {
        {HandlerType::TOUCHES_BEGAN, &EventListenerTouchAllAtOnce::onTouchesBegan},
        {HandlerType::TOUCHES_MOVED, &EventListenerTouchAllAtOnce::onTouchesMoved},
        {HandlerType::TOUCHES_ENDED, &EventListenerTouchAllAtOnce::onTouchesEnded},
        {HandlerType::TOUCHES_CANCELLED, &EventListenerTouchAllAtOnce::onTouchesCancelled},
    };

    static void fill(EventListenerTouchAllAtOnce* listener, HandlerType type)
    {
        assignSlot(listener, type, slots, [listener, type](const std::vector<Touch*>& touches, Event* event) {
            TouchesHandlerData record(touches, event);
            sendToHandler(listener, type, &record);
        });
    }
};

template <>
struct Kind<EventListenerMouse> {
    static constexpr const char* luaType = "fw.EventListenerMouse";
    static constexpr const char* createDisplay = "fw.EventListenerMouse:create";
    static constexpr const char* registerDisplay = "fw.EventListenerMouse:registerScriptHandler";
    static constexpr const char* cloneDisplay = "fw.EventListenerMouse:clone";
    static constexpr const char* registerBinding = "lua_fw_EventListenerMouse_registerScriptHandler";
    static constexpr const char* cloneBinding = "lua_fw_EventListenerMouse_clone";
    static constexpr HandlerType types[] = {HandlerType::MOUSE_DOWN, HandlerType::MOUSE_MOVE, HandlerType::MOUSE_SCROLL,
                                            HandlerType::MOUSE_UP};
    static constexpr Slot<EventListenerMouse, decltype(EventListenerMouse::onMouseDown)> slots[] = {
        {HandlerType::MOUSE_DOWN, &EventListenerMouse::onMouseDown},
        {HandlerType::MOUSE_MOVE, &EventListenerMouse::onMouseMove},
        {HandlerType::MOUSE_SCROLL, &EventListenerMouse::onMouseScroll},
        {HandlerType::MOUSE_UP, &EventListenerMouse::onMouseUp},
    };

    static void fill(EventListenerMouse* listener, HandlerType type)
    {
        assignSlot(listener, type, slots, [listener, type](EventMouse* event) {
            MouseHandlerData record(event);
            sendToHandler(listener, type, &record);
        });
    }
};

template <class T>
bool accepts(HandlerType type)
{
    for (HandlerType known : Kind<T>::types) {
        if (known == type) {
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
    luabind::requireCount(L, Kind<T>::createDisplay, 0, luabind::kLineEnd);
    return pushListener<T>(L, T::create());
}

template <class T>
int registerScriptHandler(lua_State* L)
{
    T* listener = self<T>(L, Kind<T>::luaType, Kind<T>::registerBinding).get();
    luabind::requireCount(L, Kind<T>::registerDisplay, 2, luabind::kLineEnd);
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
        Kind<T>::fill(listener, type);
    }
    return 0;
}

// A new listener with the source's script handlers (references of its own)
// and, one by one, its swallowing; native callbacks and the dispatcher's
// registration are not copied.
template <class T>
int clone(lua_State* L)
{
    T* source = self<T>(L, Kind<T>::luaType, Kind<T>::cloneBinding).get();
    luabind::requireCount(L, Kind<T>::cloneDisplay, 0, luabind::kLineEnd);
    T* copy = T::create();
    if (!copy) {
        return 0;
    }
    for (HandlerType type : Kind<T>::types) {
        if (copyHandler(source, copy, type)) {
            Kind<T>::fill(copy, type);
        }
    }
    if constexpr (std::is_same<T, EventListenerTouchOneByOne>::value) {
        copy->setSwallowTouches(source->isSwallowTouches());
    }
    return pushListener<T>(L, copy);
}

int lua_fw_EventListenerKeyboard_create(lua_State* L)
{
    return create<EventListenerKeyboard>(L);
}
int lua_fw_EventListenerKeyboard_registerScriptHandler(lua_State* L)
{
    return registerScriptHandler<EventListenerKeyboard>(L);
}
int lua_fw_EventListenerKeyboard_clone(lua_State* L)
{
    return clone<EventListenerKeyboard>(L);
}

int lua_fw_EventListenerTouchOneByOne_create(lua_State* L)
{
    return create<EventListenerTouchOneByOne>(L);
}
int lua_fw_EventListenerTouchOneByOne_registerScriptHandler(lua_State* L)
{
    return registerScriptHandler<EventListenerTouchOneByOne>(L);
}
int lua_fw_EventListenerTouchOneByOne_clone(lua_State* L)
{
    return clone<EventListenerTouchOneByOne>(L);
}

int lua_fw_EventListenerTouchAllAtOnce_create(lua_State* L)
{
    return create<EventListenerTouchAllAtOnce>(L);
}
int lua_fw_EventListenerTouchAllAtOnce_registerScriptHandler(lua_State* L)
{
    return registerScriptHandler<EventListenerTouchAllAtOnce>(L);
}
int lua_fw_EventListenerTouchAllAtOnce_clone(lua_State* L)
{
    return clone<EventListenerTouchAllAtOnce>(L);
}

int lua_fw_EventListenerMouse_create(lua_State* L)
{
    return create<EventListenerMouse>(L);
}
int lua_fw_EventListenerMouse_registerScriptHandler(lua_State* L)
{
    return registerScriptHandler<EventListenerMouse>(L);
}
int lua_fw_EventListenerMouse_clone(lua_State* L)
{
    return clone<EventListenerMouse>(L);
}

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
    static const Entry kEventListenerKeyboard[] = {
        {"create", lua_fw_EventListenerKeyboard_create},
        {"registerScriptHandler", lua_fw_EventListenerKeyboard_registerScriptHandler},
        {"clone", lua_fw_EventListenerKeyboard_clone},
    };
    static const Entry kEventListenerTouchOneByOne[] = {
        {"create", lua_fw_EventListenerTouchOneByOne_create},
        {"registerScriptHandler", lua_fw_EventListenerTouchOneByOne_registerScriptHandler},
        {"clone", lua_fw_EventListenerTouchOneByOne_clone},
    };
    static const Entry kEventListenerTouchAllAtOnce[] = {
        {"create", lua_fw_EventListenerTouchAllAtOnce_create},
        {"registerScriptHandler", lua_fw_EventListenerTouchAllAtOnce_registerScriptHandler},
        {"clone", lua_fw_EventListenerTouchAllAtOnce_clone},
    };
    static const Entry kEventListenerMouse[] = {
        {"create", lua_fw_EventListenerMouse_create},
        {"registerScriptHandler", lua_fw_EventListenerMouse_registerScriptHandler},
        {"clone", lua_fw_EventListenerMouse_clone},
    };
    static const Entry kEventListenerCustom[] = {{"create", lua_fw_EventListenerCustom_create}};
    static const Entry kEventListenerAcceleration[] = {{"create", lua_fw_EventListenerAcceleration_create}};
    static const ClassRow kRows[] = {
        classRow("fw.EventListenerKeyboard", kEventListenerKeyboard),
        classRow("fw.EventListenerTouchOneByOne", kEventListenerTouchOneByOne),
        classRow("fw.EventListenerTouchAllAtOnce", kEventListenerTouchAllAtOnce),
        classRow("fw.EventListenerMouse", kEventListenerMouse),
        classRow("fw.EventListenerCustom", kEventListenerCustom),
        classRow("fw.EventListenerAcceleration", kEventListenerAcceleration),
    };
    return tableRows(kRows);
}

} // namespace fw::luamanual
