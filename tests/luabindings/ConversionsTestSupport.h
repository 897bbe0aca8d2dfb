// Helpers of the conversion tests: Lua expressions evaluated onto the stack,
// and checks written in Lua against what a converter pushed.
#pragma once

#include <string>

#include "LuaTestFixture.h"

namespace fw::test {

class ConversionsTest : public LuaStackTest {
protected:
    // Evaluates a Lua expression and leaves its value on top of the stack.
    void pushExpr(const std::string& expr)
    {
        const std::string chunk = "return " + expr;
        ASSERT_EQ(luaL_loadstring(L(), chunk.c_str()), 0) << expr;
        ASSERT_EQ(lua_pcall(L(), 0, 1, 0), 0) << lua_tostring(L(), -1);
    }

    // Pops the top value into the global "r".
    void popToResult() { lua_setglobal(L(), "r"); }

    // Whether a Lua expression (usually about "r") is true; false on error.
    bool luaTrue(const std::string& expr)
    {
        const std::string chunk = "return " + expr;
        if (luaL_loadstring(L(), chunk.c_str()) != 0 || lua_pcall(L(), 0, 1, 0) != 0) {
            ADD_FAILURE() << expr << ": " << lua_tostring(L(), -1);
            lua_pop(L(), 1);
            return false;
        }
        const bool result = lua_toboolean(L(), -1) != 0;
        lua_pop(L(), 1);
        return result;
    }
};

} // namespace fw::test
