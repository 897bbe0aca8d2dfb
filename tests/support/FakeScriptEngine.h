// A script engine for tests: answers like the Lua engine (script type 1,
// handles event kinds 0 to 9) and records everything it is sent.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/ScriptSupport.h"

namespace fw::test {

class FakeScriptEngine : public ScriptEngineProtocol {
public:
    struct Received {
        int kind;
        void* object;          // the node, action, layer, menu item, control or nothing
        int code;              // node life-cycle code, action event type, touch action, key code or control events
        int handler;           // schedule events
        float elapse;          // schedule events
        void* value = nullptr; // the touch, the first of the touches, or the acceleration
        std::string name;      // common events: the event name (the object is the source)
    };

    // Set to true on destruction, so tests can see when the holder deleted it.
    explicit FakeScriptEngine(bool* destroyedFlag = nullptr) : _destroyed(destroyedFlag) {}
    ~FakeScriptEngine() override;

    int getScriptType() override { return kScriptTypeLua; }
    void removeScriptObjectByObject(Ref* object) override { removedObjects.push_back(object); }
    void removeScriptHandler(int handler) override { removedHandlers.push_back(handler); }
    int sendEvent(ScriptEvent* evt) override;
    void setInScriptCall(bool inCall) override { inScriptCall = inCall; }
    bool isInScriptCall() override { return inScriptCall; }
    // Records the configuration and answers `configReply`.
    bool parseConfig(int type, const std::string& str) override
    {
        configs.push_back({type, str});
        return configReply;
    }

    // Installs a fresh fake into the holder and returns it (the holder owns it).
    static FakeScriptEngine* install();

    std::vector<Received> events;
    std::vector<Ref*> removedObjects;
    std::vector<int> removedHandlers;
    struct Config {
        int type;
        std::string text;
    };
    std::vector<Config> configs;
    bool configReply = true;
    bool inScriptCall = false;
    // Optional hook run on every event, to act from inside a script callback.
    std::function<void(const Received&)> onEvent;
    // What every event answers when not negative; otherwise 1 for the kinds
    // a Lua engine handles and 0 for the rest.
    int reply = -1;

private:
    bool* _destroyed;
};

} // namespace fw::test
