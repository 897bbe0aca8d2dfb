// Script collision handlers of the 3D physics: a box of size 1 resting on a
// floor box, the world stepped by hand at 60 steps a second, the handler
// reached through the script host's stack.
#include <string>

#include "LuaEngineTestSupport.h"
#include "base/AutoreleasePool.h"
#include "physics3d/Physics3DWorld.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/physics3d/lua_fw_physics3d_manual.hpp"

namespace fw::test {
namespace {

// Keeps one retained world, its floor and its box, and a global list named reports that handlers
// fill. Handlers run while stepSimulate is under way, so each test sets its handler first, then
// steps, then reads the globals.
class Physics3DCallbackBindingsTest : public LuaEngineTest {
protected:
    void SetUp() override
    {
        LuaEngineTest::SetUp();
        // Has to precede the push of the world and the script below, which both need the
        // registered classes.
        register_all_fw_physics3d_manual(L());
        Physics3DWorldDes des;
        world = Physics3DWorld::create(&des);
        ASSERT_NE(world, nullptr);
        world->retain();
        object_to_luaval<Physics3DWorld>(L(), "fw.Physics3DWorld", world);
        lua_setglobal(L(), "world");
        // The box's centre is at y = 0.99, so its underside is at 0.49, just inside the floor's
        // top at 0.5. They therefore touch from the first step and no fall has to be simulated.
        run("floor = fw.Physics3DRigidBody:create({shape = fw.Physics3DShape:createBox({x = 10, y = 1, z = 10})})\n"
            "box = fw.Physics3DRigidBody:create({mass = 1, shape = fw.Physics3DShape:createBox({x = 1, y = 1, z = 1}),"
            "  originalTransform = {1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0.99,0,1}})\n"
            "world:addPhysics3DObject(floor) world:addPhysics3DObject(box)\n"
            "reports = {} firstCalls = 0\n"
            "function steps(n) for i = 1, n do world:stepSimulate(1 / 60) end end");
    }

    void TearDown() override
    {
        world->removeAllPhysics3DObjects();
        world->release();
        LuaEngineTest::TearDown();
    }

    // Evaluates an expression by way of the global result and empties the stack afterwards. A Lua
    // boolean would read as 0 here, so callers turn conditions into numbers with "and 1 or 0".
    double number(const std::string& code)
    {
        EXPECT_EQ(run("result = " + code), 0) << code;
        lua_getglobal(L(), "result");
        const double value = lua_tonumber(L(), -1);
        lua_settop(L(), 0);
        return value;
    }

    Physics3DWorld* world = nullptr;
};

TEST_F(Physics3DCallbackBindingsTest, HandlerReceivesTheObjectsAndFiveVectorsPerPoint)
{
    run("box:setCollisionCallback(function(info) reports[#reports + 1] = info end) steps(5)");
    ASSERT_GT(number("#reports"), 0);
    EXPECT_EQ(number("(tolua.type(reports[1].objA) == 'fw.Physics3DRigidBody' and 1 or 0)"), 1);
    // Which of the two bodies arrives as objA is left open, so the box may be either one.
    EXPECT_EQ(number("((reports[1].objA == box or reports[1].objB == box) and 1 or 0)"), 1);
    EXPECT_GE(number("#reports[1].collisionPointList"), 1);
    const char* const keys[] = {"localPositionOnA", "worldPositionOnA", "localPositionOnB", "worldPositionOnB",
                                "worldNormalOnB"};
    for (const char* key : keys) {
        const std::string point = std::string("reports[1].collisionPointList[1].") + key;
        EXPECT_EQ(number("type(" + point + ") == 'table' and type(" + point + ".x) == 'number' and " + point +
                         ".z ~= nil and 1 or 0"),
                  1)
            << key;
    }
    // The contact lies on the floor's top face, whose normal points up.
    EXPECT_NEAR(number("math.abs(reports[1].collisionPointList[1].worldNormalOnB.y)"), 1.0, 1e-3);
}

// A body holds one handler: the first function must never run, and the body must still report that
// it wants collision callbacks.
TEST_F(Physics3DCallbackBindingsTest, SecondCallbackReplacesTheFirst)
{
    run("box:setCollisionCallback(function() firstCalls = firstCalls + 1 end)\n"
        "box:setCollisionCallback(function(info) reports[#reports + 1] = info end)\n"
        "steps(5)");
    EXPECT_EQ(number("firstCalls"), 0);
    EXPECT_GT(number("#reports"), 0);
    EXPECT_EQ(number("(box:needCollisionCallback() and 1 or 0)"), 1);
}

// The handler uses the same Lua state in the middle of the binding's call. The step must still
// return the world itself and not a value left behind by the handler.
TEST_F(Physics3DCallbackBindingsTest, StepThatCallsAHandlerStillAnswersTheWorld)
{
    run("box:setCollisionCallback(function(info) reports[#reports + 1] = info end)");
    EXPECT_EQ(number("(world:stepSimulate(1 / 60) == world and 1 or 0)"), 1);
    EXPECT_GT(number("#reports"), 0);
}

} // namespace
} // namespace fw::test
