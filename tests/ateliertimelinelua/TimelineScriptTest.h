// Scripts driving module atl's timeline and reader classes through the Lua
// engine, the module registered into the globals as the application does.
#pragma once

#include <string>

#include "LuaScriptTest.h"
#include "scripting/lua-bindings/auto/atl/lua_fw_studio_auto.hpp"

namespace fw::test {

class TimelineScriptTest : public LuaScriptTest {
protected:
    void SetUp() override
    {
        LuaScriptTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        lua_getglobal(L(), "_G");
        ASSERT_EQ(register_all_fw_studio(L()), 1);
        lua_pop(L(), 1);
        ASSERT_EQ(lua_gettop(L()), 0);
    }

    static std::string wrongCount(const std::string& display, int given, int expected, const char* ending = " \n")
    {
        return display + " has wrong number of arguments: " + std::to_string(given) + ", was expecting " +
               std::to_string(expected) + ending;
    }

    static std::string invalid(const std::string& binding) { return "invalid arguments in function '" + binding + "'"; }
};

} // namespace fw::test
