// The two-number form of setBlendFunc that eight node classes add in front of
// their generated one-table form: (src, dst) sets the two factors and returns
// nothing; any other call is the generated binding's.
#pragma once

#include <cstdint>

#include "math/BlendFunc.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"

extern "C" {
#include "lua.h"
}

namespace fw::luamanual {

template <class T>
int setBlendFuncWithFactors(lua_State* L, const char* luaType, const char* binding, lua_CFunction generated)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 2) {
        return generated(L);
    }
    auto object = luabind::self<T>(L, luaType, binding);
    int src = 0;
    int dst = 0;
    if (!luaval_to_int32(L, 2, &src, binding) || !luaval_to_int32(L, 3, &dst, binding)) {
        return luabind::invalidArguments(L, binding);
    }
    object->setBlendFunc(BlendFunc{static_cast<uint32_t>(src), static_cast<uint32_t>(dst)});
    return 0;
}

} // namespace fw::luamanual
