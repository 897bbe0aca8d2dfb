#include "scripting/lua-bindings/manual/resonance/lua_resonance_manual.hpp"

#include "scripting/lua-bindings/auto/fw/resonance/lua_fw_resonance_auto.hpp"

extern "C" {
#include "lua.h"
}

int register_resonance_module(lua_State* L)
{
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        register_all_fw_resonance(L);
    }
    lua_pop(L, 1);
    return 1;
}
