#include "scripting/lua-bindings/manual/extension/lua_fw_extension_manual.hpp"

#include "scripting/lua-bindings/auto/fw/extension/lua_fw_extension_auto.hpp"

extern "C" {
#include "lua.h"
}

int register_extension_module(lua_State* L)
{
    if (!L) {
        return 0;
    }
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        register_all_fw_extension(L);
    }
    lua_pop(L, 1);
    return 1;
}
