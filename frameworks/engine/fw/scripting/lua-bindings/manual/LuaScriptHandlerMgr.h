// Which script function (by handler identifier) a script registered for which
// kind of event of which engine object; the Lua engine and the bindings' native
// callbacks look handlers up here. Also the call-func action whose callback is
// a script function, and the registry's own Lua binding.
#pragma once

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "2d/actions/ActionInstant.h"

struct lua_State;

namespace fw {

class Node;

class ScriptHandlerMgr {
public:
    // Scripts pass these numbers themselves: the values are fixed.
    enum class HandlerType : int {
        NODE = 0,
        MENU_ITEM = 1,
        CALL_FUNC = 2,
        SCHEDULE = 3,
        LAYER_TOUCHES = 4,
        LAYER_KEYPAD = 5,
        LAYER_ACCELEROMETER = 6,

        // 7 + the bit number of the control event.
        CONTROL_EVENT_0 = 7,
        CONTROL_EVENT_1,
        CONTROL_EVENT_2,
        CONTROL_EVENT_3,
        CONTROL_EVENT_4,
        CONTROL_EVENT_5,
        CONTROL_EVENT_6,
        CONTROL_EVENT_7,
        CONTROL_EVENT_8,

        WEBSOCKET_OPEN = 16,
        WEBSOCKET_MESSAGE,
        WEBSOCKET_CLOSE,
        WEBSOCKET_ERROR,

        GLNODE_DRAW = 20,

        SCROLLVIEW_SCROLL = 21,
        SCROLLVIEW_ZOOM,

        TABLECELL_TOUCHED = 23,
        TABLECELL_HIGHLIGHT,
        TABLECELL_UNHIGHLIGHT,
        TABLECELL_WILL_RECYCLE,
        TABLECELL_SIZE_FOR_INDEX,
        TABLECELL_AT_INDEX,
        TABLEVIEW_CELL_COUNT,

        NET_REQUEST = 30,

        ASSETS_PROGRESS = 31,
        ASSETS_SUCCESS,
        ASSETS_ERROR,

        ARMATURE_EVENT = 35,

        LISTENER_ACCELERATION = 36,
        LISTENER_CUSTOM = 37,

        KEYBOARD_PRESSED = 38,
        KEYBOARD_RELEASED,

        TOUCH_BEGAN = 40,
        TOUCH_MOVED,
        TOUCH_ENDED,
        TOUCH_CANCELLED,

        TOUCHES_BEGAN = 44,
        TOUCHES_MOVED,
        TOUCHES_ENDED,
        TOUCHES_CANCELLED,

        MOUSE_DOWN = 48,
        MOUSE_UP,
        MOUSE_MOVE,
        MOUSE_SCROLL,

        PHYSICS_CONTACT_BEGIN = 53,
        PHYSICS_CONTACT_PRESOLVE,
        PHYSICS_CONTACT_POSTSOLVE,
        PHYSICS_CONTACT_SEPARATE,

        FOCUS = 57,

        VOICE_NOTIFY_0 = 68,
        VOICE_NOTIFY_1,
        VOICE_NOTIFY_2,
        VOICE_NOTIFY_3,
        VOICE_NOTIFY_4,
        VOICE_NOTIFY_5,
        VOICE_NOTIFY_6,
        VOICE_NOTIFY_7,
        VOICE_NOTIFY_8,
        VOICE_NOTIFY_9,

        // addCustomHandler hands out types from here on.
        EVENT_CUSTOM_BEGAN = 10000,
    };

    using HandlerPair = std::pair<HandlerType, int>;
    using VecHandlerPairs = std::vector<HandlerPair>;
    using MapObjectHandlers = std::map<void*, VecHandlerPairs>;

    static ScriptHandlerMgr* getInstance();
    // Drops the registry with its entries (not their script functions).
    static void destroyInstance();

    virtual ~ScriptHandlerMgr() = default;

    // Replaces the object's handler of that type (the old function reference
    // is dropped); the new pair always goes last. A null object is ignored.
    void addObjectHandler(void* object, int handler, HandlerType handlerType);
    // Drops the first pair of that type and its function reference.
    void removeObjectHandler(void* object, HandlerType handlerType);
    // What a script's register call does with the reference it took of its
    // argument: 0 (not a function, nothing could be called) only drops the
    // old handler, another replaces it as addObjectHandler does.
    void setObjectHandler(void* object, int handler, HandlerType handlerType);
    // The handler identifier, or 0.
    int getObjectHandler(void* object, HandlerType handlerType);
    // Drops every pair of the object, with their function references, and
    // forgets the object.
    void removeObjectAllHandlers(void* object);
    // Appends the handler under a new type: 10000 for an object without pairs,
    // otherwise the type of its last pair plus one.
    HandlerType addCustomHandler(void* object, int handler);

    const MapObjectHandlers& getObjectHandlers() const { return _mapObjectHandlers; }

protected:
    ScriptHandlerMgr() = default;

    MapObjectHandlers _mapObjectHandlers;
};

// A call-func action whose callback calls a script function; the function is
// registered as the action's CALL_FUNC handler.
class LuaCallFunc : public CallFuncN {
public:
    // Receives the action itself and its target node.
    using Callback = std::function<void(void*, Node*)>;

    LuaCallFunc() = default;
    ~LuaCallFunc() override;

    static LuaCallFunc* create(const Callback& func);
    // Stores a copy; returns true.
    bool initWithCallback(const Callback& func);

    void execute() override;
    // Null when the CALL_FUNC handler is gone; otherwise a new autoreleased
    // action with its own reference to the same script function.
    LuaCallFunc* clone() const override;

protected:
    Callback _functionLua;
};

} // namespace fw

// Declares "ScriptHandlerMgr" for scripts (getInstance, registerScriptHandler,
// unregisterScriptHandler, removeObjectAllHandlers).
int register_script_handler_mgr(lua_State* L);
