// The navigation classes as scripts see them: a mesh made from files our
// generator wrote, agents moved with and without a script callback, the
// error texts of the bindings, and the values that have no Lua form.
#include <string>
#include <vector>

#include "BindingTestSupport.h"
#include "NavMeshFixture.h"
#include "navmesh/NavMesh.h"
#include "navmesh/NavMeshAgent.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "tolua++.h"

namespace fw::test {
namespace {

// Runs a navigation mesh, a node and an agent through their Lua bindings and checks the results
// from both sides. Set-up writes the two mesh files, builds the objects as script globals and
// takes the native pointer of the same agent. A test can therefore act in Lua and look in C++, or
// the reverse. The script function f records its arguments in calls, which shows whether and when
// an update reached a callback. Handlers are looked up by the agent's address, so tear-down
// removes them while the agent still exists.
class NavMeshBindingsTest : public BindingTest {
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        // The string is built from the iterators, not from a C string, so zero bytes in the binary
        // set do not cut it short.
        const Bytes set = floorSetFile(19.2f);
        writeFile("floor.set", std::string(set.begin(), set.end()));
        writeFile("floor.gset", "# no links\n");
        // The mesh and the node are retained because the globals must outlast this chunk; TearDown
        // gives both references back. The agent gets no retain of its own here. It leaves out
        // height on purpose, which a later test reads back as the default.
        run("mesh = fw.NavMesh:create('floor.set', 'floor.gset')\n"
            "mesh:retain()\n"
            "node = fw.Node:create()\n"
            "node:retain()\n"
            "node:setPosition3D({x = 2, y = 0, z = 2})\n"
            "agent = fw.NavMeshAgent:create({radius = 0.5, maxSpeed = 2})\n"
            "node:addComponent(agent)\n"
            "mesh:addNavMeshAgent(agent)\n"
            "calls = {}\n"
            "function f(a, t) calls[#calls + 1] = {a = a, t = t} end");
        agent = native<NavMeshAgent>("return agent");
        // A fatal failure in SetUp makes GoogleTest skip the test body, which uses the pointer
        // without checking it.
        ASSERT_NE(agent, nullptr);
    }

    void TearDown() override
    {
        // This comes first because the key is the agent's address, which must still belong to the
        // agent when its handlers are dropped.
        ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(static_cast<Ref*>(agent));
        // The agent leaves the mesh before the releases, and the base tear-down comes last because
        // this chunk still needs the Lua state.
        run("mesh:removeNavMeshAgent(agent)\nmesh:release()\nnode:release()");
        BindingTest::TearDown();
    }

    // The handler types filed under the agent.
    std::vector<int> handlerTypes()
    {
        // An agent with no entry gives an empty list. Otherwise the types come in the order in
        // which the manager's container holds them, and the callback test compares against that
        // order.
        std::vector<int> types;
        const auto& all = ScriptHandlerMgr::getInstance()->getObjectHandlers();
        auto found = all.find(static_cast<Ref*>(agent));
        if (found != all.end()) {
            for (const auto& pair : found->second) {
                types.push_back(static_cast<int>(pair.first));
            }
        }
        return types;
    }

    NavMeshAgent* agent = nullptr;
};

TEST_F(NavMeshBindingsTest, TheClassesAreRegisteredUnderTheirTypesAndBases)
{
    EXPECT_EQ(text("return tolua.type(mesh)"), "fw.NavMesh");
    EXPECT_EQ(text("return tolua.type(agent)"), "fw.NavMeshAgent");
    EXPECT_EQ(text("return tolua.type(fw.NavMeshObstacle:create(1, 2))"), "fw.NavMeshObstacle");
    // A class table has its base class table as metatable, so comparing the two checks the
    // registered inheritance without an instance.
    EXPECT_TRUE(boolean("return getmetatable(fw.NavMeshAgent) == fw.Component and "
                        "getmetatable(fw.NavMeshObstacle) == fw.Component and getmetatable(fw.NavMesh) == fw.Ref"));
    EXPECT_TRUE(boolean("return node:getComponent(fw.NavMeshAgent:getNavMeshAgentComponentName()) == agent"));
    EXPECT_EQ(text("return fw.NavMeshObstacle:getNavMeshObstacleComponentName()"), "___NavMeshObstacleComponent___");
    EXPECT_EQ(text("return tolua.type(fw.NavMesh:new())"), "fw.NavMesh");
    // Both 1.5 and 3 are exact as float, so they compare equal after the trip to Lua's double.
    EXPECT_TRUE(boolean("local o = fw.NavMeshObstacle:new()\n"
                        "return o:initWith(1.5, 3) and o:getRadius() == 1.5 and o:getHeight() == 3"));
}

TEST_F(NavMeshBindingsTest, TheParameterTableAndResultTablesConvert)
{
    EXPECT_FLOAT_EQ(agent->getRadius(), 0.5f);
    EXPECT_FLOAT_EQ(agent->getMaxSpeed(), 2.0f);
    EXPECT_FLOAT_EQ(agent->getHeight(), 2.0f) << "an absent key takes its default";
    // A velocity crosses as a plain table with named fields; only the field types are checked, not
    // the values.
    EXPECT_TRUE(boolean("local v = agent:getVelocity()\n"
                        "return type(v.x) == 'number' and type(v.y) == 'number' and type(v.z) == 'number'"));
    EXPECT_TRUE(boolean("local d = agent:getCurrentOffMeshLinkData()\n"
                        "return type(d.startPosition.x) == 'number' and type(d.endPosition.z) == 'number'"));
    // These setters return the agent itself, which is what lets the next lines chain a getter onto
    // them.
    EXPECT_TRUE(boolean("return agent:setSyncFlag(1) == agent and agent:getSyncFlag() == 1"));
    EXPECT_TRUE(boolean("return agent:setMaxSpeed(4):getMaxSpeed() == 4"));
    // A 16-bit number whose low byte is passed.
    EXPECT_EQ(number("return agent:setObstacleAvoidanceType(257):getObstacleAvoidanceType()"), 1.0);
    // 257 is 256 + 1, so its low byte is 1. Reading it natively shows that the value was cut on
    // the way in and not just by the Lua getter.
    EXPECT_EQ(agent->getObstacleAvoidanceType(), 1);
}

TEST_F(NavMeshBindingsTest, AMoveWithoutCallbackReturnsTheAgentAndCallsNoScript)
{
    EXPECT_TRUE(boolean("return agent:move({x = 1, y = 0, z = 2}) == agent"));
    EXPECT_EQ(agent->getDestination(), Vec3(1.0f, 0.0f, 2.0f));
    // With no function given, nothing is filed, so the two updates below have no handler to call
    // and calls stays empty.
    EXPECT_TRUE(handlerTypes().empty());
    run("mesh:update(0.1)\nmesh:update(0.1)");
    EXPECT_EQ(number("return #calls"), 0.0);
}

TEST_F(NavMeshBindingsTest, AMoveCallbackHearsEachUpdateWhileTheAgentIsNotStopped)
{
    EXPECT_TRUE(boolean("return agent:move({x = 1}, f) == agent"));
    // The script passed only x; the missing y and z arrive as 0.
    EXPECT_EQ(agent->getDestination(), Vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(handlerTypes(), std::vector<int>{10000});
    // Each update returns the mesh, whatever the callback left on the stack.
    EXPECT_TRUE(
        boolean("return mesh:update(0.25) == mesh and mesh:update(0.25) == mesh and mesh:update(0.25) == mesh"));
    // This one is fatal because the lines below index calls[2] and calls[3].
    ASSERT_EQ(number("return #calls"), 3.0);
    // The callback must get the very object the script holds; a second wrapper around the same
    // agent would fail this comparison.
    EXPECT_TRUE(boolean("for _, c in ipairs(calls) do if c.a ~= agent then return false end end return true"));
    // The time restarts when the move reaches the crowd, then grows by each
    // update's delta.
    EXPECT_EQ(number("return calls[3].t - calls[2].t"), 0.25);
    // Together with the difference above, this shows a running total and not a bare delta. The
    // first call is left out of both checks because the restart falls near it.
    EXPECT_GT(number("return calls[2].t"), 0.0);

    // The count stays at the 3 calls made before the stop.
    run("agent:stop()\nmesh:update(0.25)");
    EXPECT_EQ(number("return #calls"), 3.0) << "a stopped agent calls nothing";

    // A later move with a callback files one more handler.
    run("agent:move({x = 3, y = 0, z = 3}, function() end)");
    // The first handler is still filed after the second move, and the new one takes the next
    // number, 10001, instead of replacing 10000.
    EXPECT_EQ(handlerTypes(), (std::vector<int>{10000, 10001}));
}

TEST_F(NavMeshBindingsTest, ACallbackThatIsNoFunctionOrThatFailsLeavesTheUpdateWhole)
{
    installTraceback();
    // One case gives a value that cannot be called, the other a function that raises an error when
    // called. Each string is pasted into the move call as Lua source.
    const struct {
        const char* callback;
    } cases[] = {{"5"}, {"function() error('boom') end"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.callback);
        run(std::string("agent:move({x = 4, y = 0, z = 4}, ") + c.callback + ")");
        EXPECT_TRUE(boolean("return mesh:update(0.1) == mesh"));
        // The second update follows a resume, so the mesh must still return itself after the first
        // update has already met the bad callback.
        EXPECT_TRUE(boolean("agent:resume() return mesh:update(0.1) == mesh"));
    }
}

TEST_F(NavMeshBindingsTest, ErrorTextsOfTheBindings)
{
    // Calls with a dot pass a chosen object as self, which is how the 'self' errors are reached.
    // In the count texts the first number is what was passed and the second what the binding names
    // as expected: move names 1 although it also takes a callback. The line break comes before the
    // space for the static create functions and after it for methods and new.
    const struct {
        const char* call;
        std::string error;
    } cases[] = {
        {"agent:move()", wrongCountText("fw.NavMeshAgent:move", 0, 1, " \n")},
        {"agent:move(1, 2, 3)", wrongCountText("fw.NavMeshAgent:move", 3, 1, " \n")},
        {"agent:move('s')", "invalid arguments in function 'lua_fw_navmesh_NavMeshAgent_move'"},
        {"fw.NavMeshAgent.move(node, {x = 1})", "invalid 'self' in function 'lua_fw_navmesh_NavMeshAgent_move'"},
        {"fw.NavMeshAgent.stop(mesh)", "invalid 'self' in function 'lua_fw_navmesh_NavMeshAgent_stop'"},
        {"agent:setUserData(1)", "invalid arguments in function 'lua_fw_navmesh_NavMeshAgent_setUserData'"},
        {"agent:setUserData(nil)", "invalid arguments in function 'lua_fw_navmesh_NavMeshAgent_setUserData'"},
        {"agent:setUserData(agent)", "invalid arguments in function 'lua_fw_navmesh_NavMeshAgent_setUserData'"},
        {"agent:setUserData()", wrongCountText("fw.NavMeshAgent:setUserData", 0, 1, " \n")},
        {"fw.NavMesh:create({}, 'floor.gset')", "invalid arguments in function 'lua_fw_navmesh_NavMesh_create'"},
        {"fw.NavMesh:create('floor.set')", wrongCountText("fw.NavMesh:create", 1, 2, "\n ")},
        {"fw.NavMeshAgent:create('fast')", "invalid arguments in function 'lua_fw_navmesh_NavMeshAgent_create'"},
        {"fw.NavMeshAgent:create()", wrongCountText("fw.NavMeshAgent:create", 0, 1, "\n ")},
        {"fw.NavMeshObstacle:create(1)", wrongCountText("fw.NavMeshObstacle:create", 1, 2, "\n ")},
        {"fw.NavMeshAgent:new(1)", wrongCountText("fw.NavMeshAgent:NavMeshAgent", 1, 0, " \n")},
        // No module registers the renderer's type, and a null one is refused.
        {"mesh:debugDraw(nil)", "invalid arguments in function 'lua_fw_navmesh_NavMesh_debugDraw'"},
        {"mesh:debugDraw(node)", "invalid arguments in function 'lua_fw_navmesh_NavMesh_debugDraw'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string error = errorOf(c.call);
        // Only the end is compared, so a source position that Lua puts in front of the message
        // does not matter.
        EXPECT_TRUE(endsWith(error, c.error)) << error;
    }
    // The setUserData calls in the table all failed, so the agent's pointer is still null, and
    // null reads as nil.
    EXPECT_TRUE(isNil("return agent:getUserData()"));
    EXPECT_EQ(agent->getUserData(), nullptr);
}

TEST_F(NavMeshBindingsTest, AFailedMoveKeepsTheFunctionReferenceItTook)
{
    const int before = registryTableSize(TOLUA_REFID_FUNCTION_MAPPING);
    EXPECT_TRUE(
        endsWith(errorOf("agent:move('s', f)"), "invalid arguments in function 'lua_fw_navmesh_NavMeshAgent_move'"));
    // The function is referenced although the first argument fails to convert, so the mapping
    // grows by exactly one.
    EXPECT_EQ(registryTableSize(TOLUA_REFID_FUNCTION_MAPPING), before + 1);
    EXPECT_TRUE(handlerTypes().empty()) << "nothing is filed under the agent";
}

} // namespace
} // namespace fw::test
