// Scripts driving module atl as the game runs them: the Lua engine installed
// as the director's script engine, a headless GL view (nodes make their
// drawing state), and files written by the tests into a folder of their own.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "LuaGLScriptTest.h"
#include "scripting/lua-bindings/manual/atelier/lua_fw_studio_manual.hpp"

namespace fw::test {

class AtelierScriptTest : public LuaGLScriptTest {
protected:
    void SetUp() override
    {
        LuaGLScriptTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_EQ(register_atelier_module(L()), 1);
        ASSERT_EQ(lua_gettop(L()), 0);
        makeFolder("fwatllua");
    }

    static std::string countText(const std::string& display, int given, int expected, const std::string& ending)
    {
        return display + " has wrong number of arguments: " + std::to_string(given) + ", was expecting " +
               std::to_string(expected) + ending;
    }
};

} // namespace fw::test
