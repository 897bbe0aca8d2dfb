// The two-factor setBlendFunc that the hand-written layer puts in front of the
// generated one of the blending nodes: two numbers are the source and the
// destination factor; any other count is the generated binding's (one
// BlendFunc table), with its texts.
#pragma once

#include <cstdint>

#include "math/BlendFunc.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"

extern "C" {
#include "lua.h"
}

namespace fw::luamanual {

// Sets the factors and yields no value; raises the generated binding's
// invalid-arguments text when either is not a number.
template <class T>
int setBlendFuncWithFactors(lua_State* L, const char* luaType, const char* binding, lua_CFunction generated)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 2) {
        return generated(L);
    }
    auto object = fw::luabind::self<T>(L, luaType, binding);
    int src = 0;
    int dst = 0;
    if (!luaval_to_int32(L, 2, &src, binding) || !luaval_to_int32(L, 3, &dst, binding)) {
        return fw::luabind::invalidArguments(L, binding);
    }
    object->setBlendFunc(BlendFunc{static_cast<uint32_t>(src), static_cast<uint32_t>(dst)});
    return 0;
}

// Stored into the class tables by register_core_manual_bindings.
int lua_fw_AtlasNode_setBlendFunc_manual(lua_State* L);
int lua_fw_DrawNode_setBlendFunc_manual(lua_State* L);
int lua_fw_LayerColor_setBlendFunc_manual(lua_State* L);

} // namespace fw::luamanual
