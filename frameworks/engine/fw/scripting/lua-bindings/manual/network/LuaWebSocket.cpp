#include "scripting/lua-bindings/manual/network/LuaWebSocket.h"

#include "base/ScriptSupport.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"

extern "C" {
#include "lua.h"
}

namespace fw {

namespace {

using HandlerType = ScriptHandlerMgr::HandlerType;

int handlerOf(LuaWebSocket* socket, HandlerType kind)
{
    return ScriptHandlerMgr::getInstance()->getObjectHandler(socket, kind);
}

// The Lua engine's stack when scripts run; null otherwise.
LuaStack* scriptStack()
{
    LuaEngine* engine = LuaEngine::peekInstance();
    if (ScriptEngineManager::peekScriptEngine() == nullptr || engine == nullptr) {
        return nullptr;
    }
    LuaStack* stack = engine->getLuaStack();
    return stack != nullptr && stack->getLuaState() != nullptr ? stack : nullptr;
}

// Calls the handler with "" through the script engine.
void sendEmptyEvent(int handler)
{
    ScriptEngineProtocol* engine = ScriptEngineManager::peekScriptEngine();
    if (handler == 0 || engine == nullptr) {
        return;
    }
    CommonScriptData data(handler, "");
    ScriptEvent event(kCommonEvent, &data);
    engine->sendEvent(&event);
}

} // namespace

// A handler may drop the last reference to this object and so have Lua
// collect it during the call: nothing below touches the object after a
// handler has run.

LuaWebSocket::~LuaWebSocket()
{
    ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(this);
}

void LuaWebSocket::onOpen(network::WebSocket*)
{
    sendEmptyEvent(handlerOf(this, HandlerType::WEBSOCKET_OPEN));
}

void LuaWebSocket::onMessage(network::WebSocket*, const network::WebSocket::Data& data)
{
    const int handler = handlerOf(this, HandlerType::WEBSOCKET_MESSAGE);
    LuaStack* stack = scriptStack();
    if (handler <= 0 || stack == nullptr || data.len < 0 || (data.bytes == nullptr && data.len > 0)) {
        return;
    }
    if (data.isBinary) {
        // The array straight into a table sized for it: one number per byte.
        lua_State* L = stack->getLuaState();
        const auto* bytes = reinterpret_cast<const unsigned char*>(data.bytes);
        lua_createtable(L, static_cast<int>(data.len), 0);
        for (ssize_t i = 0; i < data.len; ++i) {
            lua_pushinteger(L, bytes[i]);
            lua_rawseti(L, -2, static_cast<int>(i + 1));
        }
    } else {
        stack->pushString(data.bytes ? data.bytes : "", static_cast<int>(data.len));
    }
    stack->executeFunctionByHandler(handler, 1);
    stack->clean();
}

void LuaWebSocket::onClose(network::WebSocket*)
{
    sendEmptyEvent(handlerOf(this, HandlerType::WEBSOCKET_CLOSE));
}

void LuaWebSocket::onError(network::WebSocket*, const network::WebSocket::ErrorCode&)
{
    sendEmptyEvent(handlerOf(this, HandlerType::WEBSOCKET_ERROR));
}

} // namespace fw
