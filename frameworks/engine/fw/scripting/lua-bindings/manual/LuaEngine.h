// The engine's script engine for Lua: owns the application's Lua stack, runs
// scripts through it, and turns engine events into calls of the script
// functions registered for them in the script handler registry.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/ScriptSupport.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

namespace fw {

class Acceleration;
class EventCustom;
class __NotificationCenter;

// Records that bindings build on their own stack for handleEvent. handleEvent
// takes a BasicScriptData whose object is the engine object the handler was
// registered for and whose value points to one of these (or, for custom
// events, to the event itself). The engine reads them only during the call.

// Scroll, zoom and cell events: the cell (23-26); queries: a pointer to the
// signed 64-bit cell index (27, 28).
struct TableViewHandlerData {
    void* value;
    explicit TableViewHandlerData(void* inValue = nullptr) : value(inValue) {}
};

// Progress (31) or error (33) value.
struct AssetsManagerHandlerData {
    int value;
    explicit AssetsManagerHandlerData(int inValue = 0) : value(inValue) {}
};

// Armature events: 0 movement (ArmatureMovementData), 1 frame
// (ArmatureFrameData), 2 file loaded (a float progress).
struct ArmatureHandlerData {
    enum { MOVEMENT_EVENT = 0, FRAME_EVENT = 1, FILE_ASYNC = 2 };
    int eventType;
    void* eventData;
    ArmatureHandlerData(int inEventType, void* inEventData) : eventType(inEventType), eventData(inEventData) {}
};

struct ArmatureMovementData {
    Ref* objTarget;
    int movementType;
    std::string movementID;
};

struct ArmatureFrameData {
    Ref* objTarget;
    std::string frameEventName;
    int originFrameIndex;
    int currentFrameIndex;
};

struct AccelerationHandlerData {
    Acceleration* acc;
    Event* event;
    AccelerationHandlerData(Acceleration* inAcc, Event* inEvent) : acc(inAcc), event(inEvent) {}
};

struct KeyboardHandlerData {
    int keyCode;
    Event* event;
    KeyboardHandlerData(int inKeyCode, Event* inEvent) : keyCode(inKeyCode), event(inEvent) {}
};

struct TouchHandlerData {
    Touch* touch;
    Event* event;
    TouchHandlerData(Touch* inTouch, Event* inEvent) : touch(inTouch), event(inEvent) {}
};

struct TouchesHandlerData {
    std::vector<Touch*> touches;
    Event* event;
    TouchesHandlerData(const std::vector<Touch*>& inTouches, Event* inEvent) : touches(inTouches), event(inEvent) {}
};

struct MouseHandlerData {
    Event* event;
    explicit MouseHandlerData(Event* inEvent) : event(inEvent) {}
};

class LuaEngine : public ScriptEngineProtocol {
public:
    // Created with its Lua stack on first use; null when either cannot be made.
    static LuaEngine* getInstance();
    // The instance when one exists; never creates it.
    static LuaEngine* peekInstance();

    ~LuaEngine() override;

    LuaStack* getLuaStack() const { return _stack; }

    int getScriptType() override { return kScriptTypeLua; }
    void removeScriptObjectByObject(Ref* object) override;
    void removeScriptHandler(int handler) override;
    int reallocateScriptHandler(int handler) override;
    int executeString(const char* codes) override;
    int executeScriptFile(const char* filename) override;
    int executeGlobalFunction(const char* functionName) override;
    // The handler's integer result, or 0 when nothing was called.
    int sendEvent(ScriptEvent* evt) override;
    bool handleAssert(const char* msg) override;
    // Node events are always delivered: the engine never reports being
    // inside a script call.
    void setInScriptCall(bool inCall) override {}
    bool isInScriptCall() override { return false; }
    // Calls the scripts' "__onParseConfig" (type, text); false without one.
    bool parseConfig(int type, const std::string& str) override;

    virtual void addSearchPath(const char* path);
    virtual void addLuaLoader(lua_CFunction func);
    virtual int reload(const char* moduleFileName);

    // Calls the handler of the first observer registered under the name.
    virtual int executeNotificationHandler(__NotificationCenter* center, const char* name);
    virtual int executeSchedule(int handler, float dt, Node* node = nullptr);
    // Calls the handler with the name and, when given, the source object
    // under its class name ("fw.Ref" without one).
    virtual int executeEvent(int handler, const char* eventName, Ref* eventSource = nullptr,
                             const char* eventSourceClassName = nullptr);
    // Calls the handler registered for the record's object and the type.
    virtual int handleEvent(ScriptHandlerMgr::HandlerType type, void* data);
    // Table-view queries (27 to 29): the reader sees the handler's results on
    // top of the stack, which is left for the caller.
    virtual int handleEvent(ScriptHandlerMgr::HandlerType type, void* data, int numResults,
                            const std::function<void(lua_State*, int)>& func);

protected:
    LuaEngine() = default;
    bool init();

    LuaStack* _stack = nullptr;

private:
    int handleNodeEvent(void* data);
    int handleMenuClickedEvent(void* data);
    int handleCallFuncActionEvent(void* data);
    int handleScheduler(void* data);
    int handleTouchEvent(void* data);
    int handleTouchesEvent(void* data);
    int handleKeypadEvent(void* data);
    int handleAccelerometerEvent(void* data);
    int handleCommonEvent(void* data);
    int handlerControlEvent(void* data);

    int handleTableViewEvent(ScriptHandlerMgr::HandlerType type, void* data);
    int handleTableViewEvent(ScriptHandlerMgr::HandlerType type, void* data, int numResults,
                             const std::function<void(lua_State*, int)>& func);
    int handleAssetsManagerEvent(ScriptHandlerMgr::HandlerType type, void* data);
    int handleArmatureWrapper(ScriptHandlerMgr::HandlerType type, void* data);
    int handleEventAcc(void* data);
    int handleEventCustom(void* data);
    int handleEventKeyboard(ScriptHandlerMgr::HandlerType type, void* data);
    int handleEventTouch(ScriptHandlerMgr::HandlerType type, void* data);
    int handleEventTouches(ScriptHandlerMgr::HandlerType type, void* data);
    int handleEventMouse(ScriptHandlerMgr::HandlerType type, void* data);

    // Pushes the layer-touch action name; false (nothing pushed) for an
    // action outside 0 to 3.
    bool pushTouchActionName(int action);
};

} // namespace fw
