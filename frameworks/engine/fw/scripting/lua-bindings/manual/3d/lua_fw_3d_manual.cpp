#include "scripting/lua-bindings/manual/3d/lua_fw_3d_manual.hpp"

#include "scripting/lua-bindings/auto/fw/3d/lua_fw_3d_auto.hpp"

extern "C" {
#include "lua.h"
}

int register_all_fw_3d_manual(lua_State* L)
{
    if (!L) {
        return 0;
    }
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        register_all_fw_3d(L);
    }
    lua_pop(L, 1);
    return 1;
}
