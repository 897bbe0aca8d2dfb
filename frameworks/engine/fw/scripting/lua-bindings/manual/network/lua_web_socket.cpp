#include "scripting/lua-bindings/manual/network/lua_web_socket.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/fwArray.h"
#include "base/fwString.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/LuaPlainClass.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_checked_call.hpp"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"
#include "scripting/lua-bindings/manual/network/LuaWebSocket.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace {

using fw::LuaWebSocket;
using fw::ScriptHandlerMgr;

constexpr const char* kWebSocketLuaType = "fw.WebSocket";

// Arguments are tested the way tolua++ tests them; a failed test raises
// tolua++'s error with the function's message, which names the argument.
int typeError(lua_State* L, const char* message, tolua_Error* error)
{
    tolua_error(L, message, error);
    return 0;
}

LuaWebSocket* socketAt(lua_State* L)
{
    return static_cast<LuaWebSocket*>(tolua_tousertype(L, 1, nullptr));
}

// tolua++ lets nil through as an object: nothing may be called on it.
LuaWebSocket* liveSocket(lua_State* L, const char* binding)
{
    LuaWebSocket* socket = socketAt(L);
    if (socket == nullptr) {
        luaL_error(L, "invalid 'self' in function '%s'", binding);
    }
    return socket;
}

// Allocates the script object, hands it to Lua's collection and starts it.
// A URL or protocol list that cannot be used still gives an object: the
// client reports the failure as an error and a close.
int pushNewSocket(lua_State* L, const std::string& url, const std::vector<std::string>& protocols)
{
    auto* socket = new (std::nothrow) LuaWebSocket();
    if (socket == nullptr) {
        lua_pushnil(L);
        return 1;
    }
    tolua_pushusertype(L, socket, kWebSocketLuaType);
    tolua_register_gc(L, lua_gettop(L));
    socket->init(*socket, url, protocols.empty() ? nullptr : &protocols);
    return 1;
}

std::string stringAt(lua_State* L, int index)
{
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return text ? std::string(text, length) : std::string();
}

int lua_fw_WebSocket_create(lua_State* L)
{
    fw::luamanual::requireStaticArguments(L, kWebSocketLuaType, "s", "#ferror in function 'create'.");
    return pushNewSocket(L, stringAt(L, 2), {});
}

int lua_fw_WebSocket_createByAProtocol(lua_State* L)
{
    fw::luamanual::requireStaticArguments(L, kWebSocketLuaType, "ss", "#ferror in function 'createByAProtocol'.");
    return pushNewSocket(L, stringAt(L, 2), {stringAt(L, 3)});
}

int lua_fw_WebSocket_createByProtocolArray(lua_State* L)
{
    tolua_Error error;
    if (!tolua_isusertable(L, 1, kWebSocketLuaType, 0, &error) || !tolua_isstring(L, 2, 0, &error) ||
        !tolua_isusertype(L, 3, "FWArray", 0, &error) || !tolua_isnoobj(L, 4, &error)) {
        return typeError(L, "#ferror in function 'createByProtocolArray'.", &error);
    }
    // The array's strings in order; nil, like an empty array, offers none.
    // An element that is not a string names no protocol and is passed over.
    std::vector<std::string> protocols;
    if (void* raw = tolua_tousertype(L, 3, nullptr)) {
        auto* array = static_cast<fw::__Array*>(static_cast<fw::Ref*>(raw));
        for (int64_t i = 0; i < array->count(); ++i) {
            fw::Ref* element = array->getObjectAtIndex(i);
            if (element == nullptr) {
                break;
            }
            if (auto* text = dynamic_cast<fw::__String*>(element)) {
                protocols.emplace_back(text->getCString());
            }
        }
    }
    return pushNewSocket(L, stringAt(L, 2), protocols);
}

int lua_fw_WebSocket_getReadyState(lua_State* L)
{
    fw::luamanual::requireMemberArguments(L, kWebSocketLuaType, "", "#ferror in function 'getReadyState'.");
    LuaWebSocket* socket = socketAt(L);
    tolua_pushnumber(L, socket ? static_cast<lua_Number>(socket->getReadyState()) : -1);
    return 1;
}

int lua_fw_WebSocket_close(lua_State* L)
{
    fw::luamanual::requireMemberArguments(L, kWebSocketLuaType, "", "#ferror in function 'close'.");
    // The close handler runs before this returns; the object stays alive on
    // the stack meanwhile.
    liveSocket(L, "lua_fw_WebSocket_close")->close();
    return 0;
}

// A string without zero bytes goes as a text message, any other as a binary
// message of all its bytes.
int lua_fw_WebSocket_sendString(lua_State* L)
{
    fw::luamanual::requireMemberArguments(L, kWebSocketLuaType, "s", "#ferror in function 'sendString'.");
    LuaWebSocket* socket = liveSocket(L, "lua_fw_WebSocket_sendString");
    size_t length = 0;
    const char* bytes = lua_tolstring(L, 2, &length);
    if (bytes == nullptr) {
        bytes = "";
        length = 0;
    }
    if (std::strlen(bytes) == length) {
        socket->send(std::string(bytes, length));
    } else {
        socket->send(reinterpret_cast<const unsigned char*>(bytes), static_cast<unsigned int>(length));
    }
    return 0;
}

// The script names a kind 0 to 3 (open, message, close, error); the registry
// holds it 16 higher. A number outside that range names nothing the socket
// reports and is ignored.
bool handlerKind(lua_State* L, int index, ScriptHandlerMgr::HandlerType* kind)
{
    const lua_Number number = lua_tonumber(L, index);
    if (!(number > -1.0 && number < 4.0)) {
        return false;
    }
    *kind = static_cast<ScriptHandlerMgr::HandlerType>(static_cast<int>(ScriptHandlerMgr::HandlerType::WEBSOCKET_OPEN) +
                                                       static_cast<int>(number));
    return true;
}

int lua_fw_WebSocket_registerScriptHandler(lua_State* L)
{
    fw::luamanual::requireMemberArguments(L, kWebSocketLuaType, "fn", "#ferror in function 'registerScriptHandler'.");
    LuaWebSocket* socket = liveSocket(L, "lua_fw_WebSocket_registerScriptHandler");
    ScriptHandlerMgr::HandlerType kind;
    if (handlerKind(L, 3, &kind)) {
        ScriptHandlerMgr::getInstance()->addObjectHandler(socket, toluafix_ref_function(L, 2, 0), kind);
    }
    return 0;
}

int lua_fw_WebSocket_unregisterScriptHandler(lua_State* L)
{
    fw::luamanual::requireMemberArguments(L, kWebSocketLuaType, "n", "#ferror in function 'unregisterScriptHandler'.");
    LuaWebSocket* socket = liveSocket(L, "lua_fw_WebSocket_unregisterScriptHandler");
    ScriptHandlerMgr::HandlerType kind;
    if (handlerKind(L, 2, &kind)) {
        ScriptHandlerMgr::getInstance()->removeObjectHandler(socket, kind);
    }
    return 0;
}

} // namespace

int register_script_websocket_class(lua_State* L)
{
    fw::luabind::openModule(L, "fw");
    fw::luabind::registerClassTable(L, "WebSocket", kWebSocketLuaType, "", fw::luabind::collect<LuaWebSocket>,
                                    {
                                        {"create", lua_fw_WebSocket_create},
                                        {"createByAProtocol", lua_fw_WebSocket_createByAProtocol},
                                        {"createByProtocolArray", lua_fw_WebSocket_createByProtocolArray},
                                        {"getReadyState", lua_fw_WebSocket_getReadyState},
                                        {"close", lua_fw_WebSocket_close},
                                        {"sendString", lua_fw_WebSocket_sendString},
                                    });
    fw::luabind::closeModule(L, "fw");
    return 1;
}

int register_script_websocket_handlers(lua_State* L)
{
    if (L == nullptr) {
        return 0;
    }
    static const fw::luamanual::Entry kHandlers[] = {
        {"registerScriptHandler", lua_fw_WebSocket_registerScriptHandler},
        {"unregisterScriptHandler", lua_fw_WebSocket_unregisterScriptHandler},
    };
    fw::luamanual::extendClass(L, fw::luamanual::classRow(kWebSocketLuaType, kHandlers));
    return 1;
}
