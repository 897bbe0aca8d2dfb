// A Lua stack on a fresh state for each test, with the engine's log captured,
// a temporary folder of script files on the search path, and a script engine
// that forwards object deaths to the stack.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LuaTestHelpers.h"
#include "base/Ref.h"
#include "base/ScriptSupport.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
}

namespace fw::test {

// Engine objects whose classes the fixture registers as "fw.Node" and
// "fw.Sprite" (both under "fw.Ref").
class TestNode : public Ref {
public:
    TestNode() = default;
};

class TestSprite : public TestNode {
public:
    TestSprite() = default;
};

// Not in the run-time type map: pushed under whatever name it is given.
class TestPlainNode : public Ref {
public:
    TestPlainNode() = default;
};

// Forwards what the Lua engine will: object deaths go to the stack.
class StackScriptEngine : public ScriptEngineProtocol {
public:
    explicit StackScriptEngine(LuaStack* stack) : _stack(stack) {}
    int getScriptType() override { return kScriptTypeLua; }
    void removeScriptObjectByObject(Ref* object) override { _stack->removeScriptObjectByObject(object); }
    int sendEvent(ScriptEvent*) override { return 0; }

private:
    LuaStack* _stack;
};

class LuaStackTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    lua_State* L() const { return _stack->getLuaState(); }
    LuaStack* stack() const { return _stack; }

    // Writes a file under the temporary search path.
    void writeFile(const std::string& relativePath, const std::string& bytes);
    // LuaJIT bytecode of a chunk, made by this build's string.dump.
    std::string bytecodeOf(const std::string& source);
    // Registers "fw.Ref", "fw.Node", "fw.Sprite" in the state and maps the test
    // classes onto them.
    void registerTestClasses();
    // Defines __G__TRACKBACK__ so that it stores the error text in lastError.
    void installTraceback();
    // The global lastError as text ("" when unset), read without calling Lua code.
    std::string lastError();
    // Runs a snippet through executeString and checks the stack is left empty.
    int run(const std::string& code);
    // How many entries a registry table holds.
    int registryTableSize(const char* key);

public:
    static std::vector<std::string>& logLines();

protected:
    LuaStack* _stack = nullptr;
    std::string _dir;
};

} // namespace fw::test
