// The script component: a script's table per component, its functions called
// by the engine's update, enter and exit with the component, the ".lua" and
// ".luac" names, and scripts that give no table.
#include <string>

#include "2d/Node.h"
#include "LuaEngineTestSupport.h"
#include "base/AutoreleasePool.h"
#include "scripting/lua-bindings/manual/ComponentLua.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace fw::test {
namespace {

// A script that notes what it is called with in its own table.
const char* const kMover = R"(
local M = {updates = 0}
function M.onEnter(self) M.entered = tolua.type(self) end
function M.onExit(self) M.exited = true end
function M.update(self, dt) M.updates = M.updates + 1 M.dt = dt M.self = self end
return M
)";

class ComponentLuaTest : public LuaEngineTest {
protected:
    void SetUp() override
    {
        LuaEngineTest::SetUp();
        writeFile("mover.lua", kMover);
    }

    // The component a Lua global holds.
    ComponentLua* component(const char* name)
    {
        lua_getglobal(L(), name);
        auto* result = static_cast<ComponentLua*>(static_cast<Ref*>(tolua_tousertype(L(), -1, nullptr)));
        lua_pop(L(), 1);
        return result;
    }

    // The value of an expression as text.
    std::string text(const std::string& expression)
    {
        EXPECT_EQ(run("__text = tostring(" + expression + ")"), 0) << expression;
        lua_getglobal(L(), "__text");
        std::string value = lua_tostring(L(), -1) ? lua_tostring(L(), -1) : "";
        lua_pop(L(), 1);
        return value;
    }
};

TEST_F(ComponentLuaTest, EachComponentKeepsItsOwnTableUnderItsOwnKey)
{
    ASSERT_EQ(run("a = fw.ComponentLua:create('mover.lua') b = fw.ComponentLua:create('mover.lua')"), 0);
    ComponentLua* a = component("a");
    ComponentLua* b = component("b");
    ASSERT_TRUE(a && b && a->isLoaded() && b->isLoaded());
    EXPECT_EQ(std::stoul(b->getTableKey()), std::stoul(a->getTableKey()) + 1);
    EXPECT_EQ(text("rawequal(debug.getregistry().component['" + a->getTableKey() + "'], a:getScriptObject())"), "true");
    ASSERT_EQ(run("a:getScriptObject().mark = 'a'"), 0);
    EXPECT_EQ(text("b:getScriptObject().mark"), "nil");

    // The engine's calls reach the component's own table, with the component.
    a->update(0.5f);
    a->onEnter();
    a->onExit();
    EXPECT_EQ(text("a:getScriptObject().updates"), "1");
    EXPECT_EQ(text("a:getScriptObject().dt"), "0.5");
    EXPECT_EQ(text("rawequal(a:getScriptObject().self, a)"), "true");
    EXPECT_EQ(text("a:getScriptObject().entered"), "fw.ComponentLua");
    EXPECT_EQ(text("a:getScriptObject().exited"), "true");
    EXPECT_EQ(text("b:getScriptObject().updates"), "0");

    // A node runs its components each frame.
    Node* node = Node::create();
    node->addComponent(b);
    node->update(0.25f);
    EXPECT_EQ(text("b:getScriptObject().dt"), "0.25");

    // Its entry goes with the component.
    const std::string key = a->getTableKey();
    ASSERT_EQ(run("a = nil"), 0);
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(text("debug.getregistry().component['" + key + "']"), "nil");
}

TEST_F(ComponentLuaTest, AMissingNameTriesTheOtherEnding)
{
    writeFile("pre.luac", "return {kind = 'compiled'}");
    writeFile("post.lua", "return {kind = 'source'}");
    const struct {
        const char* code;
        const char* kind;
    } cases[] = {
        {"fw.ComponentLua:create('pre.lua')", "compiled"},
        {"fw.ComponentLua:create('post.luac')", "source"},
        // "new" loads the name as it is.
        {"fw.ComponentLua:new('mover.lua')", "table"},
        {"fw.ComponentLua:new('pre.lua')", "nil"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_EQ(run(std::string("c = ") + c.code), 0);
        EXPECT_EQ(text("c:getScriptObject() and (c:getScriptObject().kind or type(c:getScriptObject()))"), c.kind);
    }
}

TEST_F(ComponentLuaTest, ScriptsThatGiveNoTableLeaveAComponentThatDoesNothing)
{
    writeFile("number.lua", "return 42");
    writeFile("broken.lua", "return {");
    writeFile("failing.lua", "error('no')");
    writeFile("empty.lua", "");
    writeFile("still.lua", "return {}");
    for (const char* name : {"number.lua", "broken.lua", "failing.lua", "empty.lua", "missing.lua", "abc", "a"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(run(std::string("c = fw.ComponentLua:create('") + name + "')"), 0);
        ComponentLua* c = component("c");
        ASSERT_NE(c, nullptr);
        EXPECT_FALSE(c->isLoaded());
        EXPECT_EQ(text("c:getScriptObject()"), "nil");
        c->update(1.0f);
        c->onEnter();
    }
    // A table without the functions is loaded and not called.
    ASSERT_EQ(run("c = fw.ComponentLua:create('still.lua')"), 0);
    EXPECT_TRUE(component("c")->isLoaded());
    component("c")->update(1.0f);
    EXPECT_EQ(lastError(), "");
    EXPECT_TRUE(endsWith(text("select(2, pcall(function() return fw.ComponentLua:new({}) end))"),
                         "invalid arguments in function 'lua_fw_ComponentLua_constructor'"));
}

TEST_F(ComponentLuaTest, AnErrorInTheScriptEndsThatCallOnly)
{
    writeFile("faulty.lua", "local M = {} function M.update(self, dt) error('bad step') end return M");
    ASSERT_EQ(run("c = fw.ComponentLua:create('faulty.lua')"), 0);
    component("c")->update(1.0f);
    EXPECT_NE(lastError().find("bad step"), std::string::npos) << lastError();
    EXPECT_EQ(lua_gettop(L()), 0);
}

} // namespace
} // namespace fw::test
