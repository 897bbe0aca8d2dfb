// Calling a script handler from a native callback that may fire inside a
// binding (a load or a focus move that a script's own call started).
#pragma once

#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

extern "C" {
#include "lua.h"
}

namespace fw::luamanual {

// Calls the handler on the main Lua state with the values `push` puts there
// (it returns their number) and answers the integer reading of its first
// result (true reads 1; nothing, nil and other values 0). The stack is put
// back to where it was rather than emptied, so the values of a binding that
// is running are left alone. A handler that names no function calls nothing;
// nor does an event raised when no Lua engine exists.
template <class Push>
int callScriptHandler(int handler, Push push)
{
    LuaEngine* engine = LuaEngine::peekInstance();
    if (!engine || !engine->getLuaStack()) {
        return 0;
    }
    LuaStack* stack = engine->getLuaStack();
    lua_State* L = stack->getLuaState();
    const int top = lua_gettop(L);
    int result = 0;
    if (stack->pushFunctionByHandler(handler)) {
        result = stack->executeFunction(push(L));
    }
    lua_settop(L, top);
    return result;
}

} // namespace fw::luamanual
