// The script engine with module fwui registered as the launch registers it,
// and helpers that name what a snippet gives or raises.
#pragma once

#include <string>

#include "BindingErrorTexts.h"
#include "LuaScriptTest.h"
#include "base/AutoreleasePool.h"
#include "scripting/lua-bindings/manual/ui/lua_fw_ui_manual.hpp"

namespace fw::test {

class UiScriptTest : public LuaScriptTest {
protected:
    void SetUp() override
    {
        LuaScriptTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_EQ(register_ui_module(L()), 1);
        ASSERT_EQ(lua_gettop(L()), 0);
    }

    // Makes an engine object the global `name`, declared as `declared`.
    void setGlobal(const char* name, Ref* object, const char* declared = "fw.Ref")
    {
        engine->getLuaStack()->pushObject(object, declared);
        lua_setglobal(L(), name);
    }

    // The Lua type of what the expression gives.
    std::string typeOf(const std::string& expression) { return value("tolua.type(" + expression + ")"); }

    // What the end of a frame does: every autoreleased object is let go.
    static void drainPool() { PoolManager::getInstance()->getCurrentPool()->clear(); }
};

inline bool endsWith(const std::string& text, const std::string& ending)
{
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

} // namespace fw::test
