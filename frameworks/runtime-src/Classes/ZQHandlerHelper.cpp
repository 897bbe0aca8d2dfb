/*
 * Maps event identifiers to Lua handlers and runs the stored handler when native code sends an
 * event. Calls by name first look the name up among the bridge's custom names, then go on through
 * the calls by identifier. Each bridge has its own handlers, custom names and counter, while
 * eventNameToId asks the shared bridge. Nothing here is locked, so all calls belong on the main
 * thread.
 */
#include "ZQHandlerHelper.h"

#include <utility>

#include "base/fwLog.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"

namespace {

// Searched from the top with an exact comparison, so "login" does not find LOGIN.
const std::pair<const char*, int> kBuiltInEvents[] = {
    {"LOGIN", ZQEvent::LOGIN},
    {"LOGOUT", ZQEvent::LOGOUT},
    {"BINDING", ZQEvent::BINDING},
    {"LOGINVOICE", ZQEvent::LOGINVOICE},
    {"VOICELBS", ZQEvent::VOICELBS},
    {"VOICESEND", ZQEvent::VOICESEND},
    {"VOICERECEIVED", ZQEvent::VOICERECEIVED},
    {"VOICECHANNELCHANGE", ZQEvent::VOICECHANNELCHANGE},
    {"VOICERECORDFINISH", ZQEvent::VOICERECORDFINISH},
    {"VOICEPLAYFINISH", ZQEvent::VOICEPLAYFINISH},
    {"VOICEDOWNLOAD", ZQEvent::VOICEDOWNLOAD},
    {"VOICECHISTORY", ZQEvent::VOICECHISTORY},
    {"VOICENETWORKSTATUS", ZQEvent::VOICENETWORKSTATUS},
    {"VOICENETRECONNECT", ZQEvent::VOICENETRECONNECT},
    {"LUASCRIPT", ZQEvent::LUASCRIPT},
    {"RECHARGEBEG", ZQEvent::RECHARGEBEG},
    {"RECHARGEEND", ZQEvent::RECHARGEEND},
};

// Custom identifiers start this far above the counter.
constexpr int kCustomOffset = 19;

} // namespace

ZQHandlerHelper* ZQHandlerHelper::getInstance()
{
    static ZQHandlerHelper instance;
    return &instance;
}

void ZQHandlerHelper::addEventHandler(int eventId, int handler)
{
    auto found = _handlers.find(eventId);
    if (found != _handlers.end()) {
        fw::log("注册重复，请检查: %d", eventId);
        found->second = handler;
        return;
    }
    _handlers.emplace(eventId, handler);
}

void ZQHandlerHelper::addEventHandler(const std::string& name, int handler)
{
    int eventId = findCustomEventId(name);
    if (eventId == -1) {
        // The first custom name gets 10000 + 19 = 10019, the second 10020. The name is stored with
        // its identifier, so registering it again reuses the number.
        eventId = _nextCustom + kCustomOffset;
        ++_nextCustom;
        _customNames.emplace(name, eventId);
    }
    addEventHandler(eventId, handler);
}

void ZQHandlerHelper::sendEvent(int eventId, const std::string& data)
{
    auto found = _handlers.find(eventId);
    if (found == _handlers.end()) {
        fw::log("不存在的回调: %d", eventId);
        return;
    }
    // Kept apart: the handler may change the bridge while it runs.
    const int handler = found->second;
    fw::LuaEngine* engine = fw::LuaEngine::getInstance();
    if (!engine) {
        return;
    }
    fw::LuaStack* stack = engine->getLuaStack();
    stack->pushString(data.c_str());
    // The 1 counts the arguments on the stack: the text just pushed.
    stack->executeFunctionByHandler(handler, 1);
    stack->clean();
}

void ZQHandlerHelper::sendEvent(const std::string& name, const std::string& data)
{
    // A name without a custom identifier is dropped silently; the log line for a missing handler
    // comes only from the call by identifier.
    const int eventId = findCustomEventId(name);
    if (eventId != -1) {
        sendEvent(eventId, data);
    }
}

void ZQHandlerHelper::removeEventHandler(int eventId)
{
    if (_handlers.erase(eventId) == 0) {
        fw::log("不存在的注册: %d", eventId);
    }
}

void ZQHandlerHelper::removeAllEventHandler()
{
    _handlers.clear();
}

int ZQHandlerHelper::findCustomEventId(const std::string& name) const
{
    auto found = _customNames.find(name);
    // -1 cannot be mistaken for an event: built-in identifiers start at 3 and custom ones at
    // 10019.
    return found == _customNames.end() ? -1 : found->second;
}

int ZQHandlerHelper::handlerFor(int eventId) const
{
    auto found = _handlers.find(eventId);
    // A handler stored as 0 looks the same to the caller as none.
    return found == _handlers.end() ? 0 : found->second;
}

int ZQHandlerHelper::builtInEventId(const std::string& name)
{
    for (const auto& entry : kBuiltInEvents) {
        if (name == entry.first) {
            return entry.second;
        }
    }
    return -1;
}

int ZQHandlerHelper::eventNameToId(const std::string& name)
{
    const int builtIn = builtInEventId(name);
    // The built-in table wins: "LOGIN" gives 3 even if the bridge has also handed out a custom
    // identifier for that name.
    return builtIn != -1 ? builtIn : getInstance()->findCustomEventId(name);
}
