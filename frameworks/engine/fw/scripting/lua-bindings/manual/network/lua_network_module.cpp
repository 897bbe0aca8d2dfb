#include "scripting/lua-bindings/manual/network/lua_network_module.h"

#include "scripting/lua-bindings/manual/network/lua_xml_http_request.h"

extern "C" {
#include "lua.h"
}

int register_network_module(lua_State* L)
{
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        // The socket library's modules and the scripts' WebSocket class are
        // not part of this build; they register here, before the request
        // class, when they are.
        register_script_xhr_class(L);
    }
    lua_pop(L, 1);
    return 1;
}
