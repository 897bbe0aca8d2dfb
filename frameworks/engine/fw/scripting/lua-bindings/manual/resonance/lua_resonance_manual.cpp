/*
 * Passes the generated resonance registration to registerModule as its single step, with no
 * hand-written functions to add after it.
 */
#include "scripting/lua-bindings/manual/resonance/lua_resonance_manual.hpp"

#include "scripting/lua-bindings/auto/fw/resonance/lua_fw_resonance_auto.hpp"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"

extern "C" {
#include "lua.h"
}

int register_resonance_module(lua_State* L)
{
    return fw::luabind::registerModule(L, {register_all_fw_resonance});
}
