// The engine's one way to the installed script engine: the protocol a script
// engine implements, the event records handed to it, and the holder of the
// installed engine.
#pragma once

#include <cstring>
#include <string>
#include <vector>

namespace fw {

template <class T>
class LazyInstance;

class Ref;
class Touch;
class Event;

enum ScriptType {
    kScriptTypeNone = 0,
    kScriptTypeLua = 1,
    kScriptTypeJavascript = 2,
};

// Kinds of ScriptEvent. A Lua engine handles 0 to 9 and ignores the rest.
enum ScriptEventType {
    kNodeEvent = 0,
    kMenuClickedEvent = 1,
    kCallFuncEvent = 2,
    kScheduleEvent = 3,
    kTouchEvent = 4,
    kTouchesEvent = 5,
    kKeypadEvent = 6,
    kAccelerometerEvent = 7,
    kControlEvent = 8,
    kCommonEvent = 9,
    kRestartGame = 11,
    kActionEvent = 12,
};

// Node life-cycle codes carried by a node event.
enum {
    kNodeOnEnter = 0,
    kNodeOnExit = 1,
    kNodeOnEnterTransitionDidFinish = 2,
    kNodeOnExitTransitionDidStart = 3,
    kNodeOnCleanup = 4,
};

struct ScriptEvent {
    int type;
    void* data;
    ScriptEvent(int inType, void* inData) : type(inType), data(inData) {}
};

// Kind 0: the node and a pointer to its life-cycle code.
struct BasicScriptData {
    void* nativeObject;
    void* value;
    BasicScriptData(void* object, void* v = nullptr) : nativeObject(object), value(v) {}
};

// Kind 3: a script timer firing.
struct SchedulerScriptData {
    int handler;
    float elapse;
    void* node;
    SchedulerScriptData(int h, float e, void* n = nullptr) : handler(h), elapse(e), node(n) {}
};

// Kind 12: an action's event.
struct ActionObjectScriptData {
    void* nativeObject;
    int* eventType;
    void* param;
    ActionObjectScriptData(void* object, int* type, void* p) : nativeObject(object), eventType(type), param(p) {}
};

// Kind 4: one touch of a layer. The action is 0 began, 1 moved, 2 ended,
// 3 cancelled; the object is the layer.
struct TouchScriptData {
    int actionType;
    void* nativeObject;
    Touch* touch;
    Event* event;
    TouchScriptData(int inActionType, void* object, Touch* inTouch, Event* inEvent = nullptr)
        : actionType(inActionType), nativeObject(object), touch(inTouch), event(inEvent)
    {
    }
};

// Kind 5: all touches of one phase for a layer.
struct TouchesScriptData {
    int actionType;
    void* nativeObject;
    const std::vector<Touch*>& touches;
    Event* event;
    TouchesScriptData(int inActionType, void* object, const std::vector<Touch*>& inTouches, Event* inEvent = nullptr)
        : actionType(inActionType), nativeObject(object), touches(inTouches), event(inEvent)
    {
    }
};

// Kind 6: a key of a layer; the action is the key code.
struct KeypadScriptData {
    int actionType;
    void* nativeObject;
    KeypadScriptData(int inActionType, void* object) : actionType(inActionType), nativeObject(object) {}
};

// Kind 9: a named event for a script handler. Both names are fixed fields of
// 64 bytes; longer names are cut, and the reader never looks past the field.
struct CommonScriptData {
    static const int kNameLength = 64;
    int handler;
    char eventName[kNameLength];
    void* eventSource;
    char eventSourceClassName[kNameLength];
    CommonScriptData(int inHandler, const char* name, void* source = nullptr, const char* className = nullptr)
        : handler(inHandler), eventSource(source)
    {
        copyName(eventName, name);
        copyName(eventSourceClassName, className);
    }

private:
    static void copyName(char* field, const char* text)
    {
        std::memset(field, 0, kNameLength);
        if (text) {
            std::strncpy(field, text, kNameLength - 1);
        }
    }
};

class ScriptEngineProtocol {
public:
    virtual ~ScriptEngineProtocol() {}

    virtual int getScriptType() { return kScriptTypeNone; }
    // Forget the object's script-side peer; called when the object dies.
    virtual void removeScriptObjectByObject(Ref* object) {}
    // Free the script function registered under the handler id.
    virtual void removeScriptHandler(int handler) {}
    virtual int reallocateScriptHandler(int handler) { return 0; }
    virtual int executeString(const char* codes) { return 0; }
    virtual int executeScriptFile(const char* filename) { return 0; }
    virtual int executeGlobalFunction(const char* functionName) { return 0; }
    // Non-zero when the event was handled.
    virtual int sendEvent(ScriptEvent* evt) = 0;
    virtual bool handleAssert(const char* msg) { return false; }
    virtual void setInScriptCall(bool inCall) {}
    virtual bool isInScriptCall() { return false; }
    virtual bool parseConfig(int type, const std::string& str) { return false; }
    // A moment to collect the script side's garbage (a scene transition has
    // just ended); an engine may ignore it.
    virtual void garbageCollect() {}
};

// Holds the installed script engine and owns it.
class ScriptEngineManager {
public:
    static ScriptEngineManager* getInstance();
    static void destroyInstance();
    // The installed engine, without creating the holder.
    static ScriptEngineProtocol* peekScriptEngine();

    ScriptEngineProtocol* getScriptEngine() const { return _scriptEngine; }
    // Installing the installed engine is a no-op; another engine replaces
    // (and deletes) the installed one.
    void setScriptEngine(ScriptEngineProtocol* engine);
    void removeScriptEngine();

    // The node or action travels as the object the script side knows; the
    // script engine, above the scene graph, knows its type.
    static void sendNodeEvent(Ref* node, int action);
    static bool sendNodeEventToLua(Ref* node, int action);
    static bool sendNodeEventClearingScriptCall(Ref* node, int action);
    static bool sendActionEvent(Ref* action, int eventType, void* param);

private:
    friend class LazyInstance<ScriptEngineManager>;
    ScriptEngineManager() = default;
    ~ScriptEngineManager();

    ScriptEngineProtocol* _scriptEngine = nullptr;
};

} // namespace fw
