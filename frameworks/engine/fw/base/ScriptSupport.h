// The engine's one way to the installed script engine: the protocol a script
// engine implements, the event records handed to it, and the holder of the
// installed engine.
#pragma once

#include <string>

namespace fw {

class Ref;
class Node;
class Action;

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
    ActionObjectScriptData(void* object, int* type, void* p)
        : nativeObject(object), eventType(type), param(p) {}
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

    static void sendNodeEvent(Node* node, int action);
    static bool sendNodeEventToLua(Node* node, int action);
    static bool sendNodeEventClearingScriptCall(Node* node, int action);
    static bool sendActionEvent(Action* action, int eventType, void* param);

private:
    ScriptEngineManager() = default;
    ~ScriptEngineManager();

    ScriptEngineProtocol* _scriptEngine = nullptr;
};

} // namespace fw
