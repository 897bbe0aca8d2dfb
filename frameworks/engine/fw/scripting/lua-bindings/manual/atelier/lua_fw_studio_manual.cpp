#include "scripting/lua-bindings/manual/atelier/lua_fw_studio_manual.hpp"

#include <string>

#include "scripting/lua-bindings/auto/atl/lua_fw_studio_auto.hpp"

extern "C" {
#include "lua.h"
}

int register_atelier_module(lua_State* L)
{
    if (L == nullptr) {
        return 0;
    }
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        const int top = lua_gettop(L);
        register_all_fw_studio(L);
        lua_settop(L, top);
    }
    lua_pop(L, 1);
    return 1;
}

namespace fw::luamanual {

std::vector<std::string> atelierHandWrittenNames(const char*)
{
    return {};
}

} // namespace fw::luamanual
