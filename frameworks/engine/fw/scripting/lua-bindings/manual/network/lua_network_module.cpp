#include "scripting/lua-bindings/manual/network/lua_network_module.h"

#include "scripting/lua-bindings/manual/network/lua_extensions.h"
#include "scripting/lua-bindings/manual/network/lua_web_socket.h"
#include "scripting/lua-bindings/manual/network/lua_xml_http_request.h"

extern "C" {
#include "lua.h"
}

int register_network_module(lua_State* L)
{
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        preload_lua_extensions(L);
        register_script_websocket_class(L);
        register_script_websocket_handlers(L);
        register_script_xhr_class(L);
    }
    lua_pop(L, 1);
    return 1;
}
