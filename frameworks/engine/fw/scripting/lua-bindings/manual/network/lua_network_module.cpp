/*
 * Lists the registration steps of the scripts' network support for registerModule.
 */
#include "scripting/lua-bindings/manual/network/lua_network_module.h"

#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/network/lua_extensions.h"
#include "scripting/lua-bindings/manual/network/lua_web_socket.h"
#include "scripting/lua-bindings/manual/network/lua_xml_http_request.h"

extern "C" {
#include "lua.h"
}

int register_network_module(lua_State* L)
{
    // Wrapped because preload_lua_extensions returns nothing, while the other steps return an int.
    auto preload = [](lua_State* state) {
        preload_lua_extensions(state);
        return 0;
    };
    // The handlers step extends the WebSocket class, so it must follow the step that registers it.
    return fw::luabind::registerModule(
        L, {preload, register_script_websocket_class, register_script_websocket_handlers, register_script_xhr_class});
}
