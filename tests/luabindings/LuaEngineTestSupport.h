// The Lua engine installed as the script engine on a fresh director for each
// test, with stand-ins for the engine classes whose events it routes (menu
// items, layers, controls, table views, armatures), a recorder that scripts'
// handlers write their arguments to, and a temporary folder on the search path.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Node.h"
#include "LuaTestHelpers.h"
#include "base/Ref.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace fw::test {

// Pushed under "fw.MenuItem" and its derived "fw.MenuItemImage".
class FakeMenuItem : public Node {
public:
    static FakeMenuItem* create();
};
class FakeMenuItemImage : public FakeMenuItem {
public:
    static FakeMenuItemImage* create();
};

// Plain engine objects standing in for classes the host only passes through;
// each is pushed under the Lua type it is created for.
class FakeObject : public Ref {
public:
    static FakeObject* create();
};

using HandlerType = ScriptHandlerMgr::HandlerType;

class LuaEngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    lua_State* L() const { return engine->getLuaStack()->getLuaState(); }

    // Runs a snippet; the stack must be empty afterwards.
    int run(const std::string& code);
    // Makes the object the global `name`, pushed under the type.
    void setGlobal(const char* name, Ref* object, const char* type);
    // Registers, through the script binding, a handler that records its
    // arguments under `tag` and returns `result`.
    void registerRecorder(const char* objectGlobal, HandlerType type, const std::string& tag, int result = 0);
    // A handler identifier for a recording function, not registered anywhere.
    int recorderHandler(const std::string& tag, int result = 0);
    // What the recording handlers were called with, one line per call: the tag
    // then each argument (numbers as %.9g, user data as their Lua type,
    // tables as their items in brackets), separated by spaces.
    std::vector<std::string> calls();
    void clearCalls();
    // The text the scripts' traceback function last received.
    std::string lastError();
    // Writes a file below the temporary search path.
    void writeFile(const std::string& relativePath, const std::string& bytes);
    // How many Lua functions are held under handler identifiers.
    int heldFunctions();

    LuaEngine* engine = nullptr;
    std::string dir;
};

} // namespace fw::test
