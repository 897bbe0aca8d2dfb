// The hand-written Node and Scene methods, their registration over the class
// tables, and the generated scheduler and base action classes, driven from
// scripts on the Lua engine that the engine itself reports node events to.
#include <string>
#include <vector>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "2d/core/Director.h"
#include "LuaEngineTestSupport.h"
#include "base/AsyncTaskPool.h"
#include "base/Scheduler.h"
#include "base/fwLog.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaRegistrations.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace fw::test {
namespace {

// Runs Lua snippets against the hand-written Node and Scene methods and the generated action,
// scheduler and task pool classes, and compares their results as text. The fixture registers the
// manual methods over the class tables, and its helpers run a snippet and return either its error
// or its results. Recorders made in Lua note each call they get, while a count of held functions
// shows whether a binding gave its callback back. Log lines are caught in one static list, emptied
// before each test, so refusals that are only logged can be checked too.
std::vector<std::string>& logged()
{
    static std::vector<std::string> lines;
    return lines;
}

void captureLog(const char* line, size_t length)
{
    // The text is copied by its length, so the line does not need a terminating zero.
    std::string text(line, length);
    // Line ends are stripped so that tests can compare the bare message.
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    logged().push_back(text);
}

class CoreManualBindingsTest : public LuaEngineTest {
protected:
    void SetUp() override
    {
        // The base class provides the Lua state that the registration on the next line works on.
        LuaEngineTest::SetUp();
        register_core_manual_bindings(L());
        // The list is emptied before the sink is set, so it holds only what is logged from here
        // on.
        logged().clear();
        setLogSink(captureLog);
    }

    void TearDown() override
    {
        // The sink goes first, so messages logged while the engine is taken down are not recorded.
        setLogSink(nullptr);
        LuaEngineTest::TearDown();
    }

    // Runs code; "" when it ran (its results, as tostring texts, in *out),
    // else the error text.
    std::string attempt(const std::string& code, std::vector<std::string>* out = nullptr)
    {
        // Starting from an empty stack puts the results of a call with LUA_MULTRET at the indexes
        // 1 to n.
        lua_settop(L(), 0);
        // A chunk that does not compile skips the call. Either failure leaves its error value on
        // top, so one branch reads both.
        if (luaL_loadstring(L(), code.c_str()) != 0 || lua_pcall(L(), 0, LUA_MULTRET, 0) != 0) {
            // An error value need not be a string: for a table or nil lua_tostring gives null, and
            // the text becomes "?".
            std::string error = lua_tostring(L(), -1) ? lua_tostring(L(), -1) : "?";
            lua_settop(L(), 0);
            return error;
        }
        if (out) {
            out->clear();
            // Lua's own tostring is used because lua_tostring gives null for nil and booleans,
            // which many snippets return.
            lua_getglobal(L(), "tostring");
            // The function lands just above the results, so its index is also the loop's end: two
            // results put it at 3 and the loop runs over 1 and 2. With no results it sits at 1 and
            // the loop does nothing.
            const int tostringIndex = lua_gettop(L());
            for (int i = 1; i < tostringIndex; ++i) {
                // lua_call consumes the function and its argument, so a copy is pushed for each
                // result and the original stays in place.
                lua_pushvalue(L(), tostringIndex);
                lua_pushvalue(L(), i);
                lua_call(L(), 1, 1);
                out->emplace_back(lua_tostring(L(), -1));
                lua_pop(L(), 1);
            }
        }
        lua_settop(L(), 0);
        return "";
    }

    // For snippets that must succeed. An error is reported with the code, and the empty list
    // returned then fails the caller's comparison as well.
    std::vector<std::string> results(const std::string& code)
    {
        std::vector<std::string> out;
        EXPECT_EQ(attempt(code, &out), "") << code;
        return out;
    }

    // Returns the native node that the global stands for, so a test can change one side and read
    // the other.
    Node* makeNode(const char* global)
    {
        Node* node = Node::create();
        setGlobal(global, node, "fw.Node");
        return node;
    }
};

const char* const kTrue = "true";

TEST_F(CoreManualBindingsTest, RegistrarReplacesGeneratedMethodsAndSkipsMissingClasses)
{
    // A method of the same name already in the class table is overwritten.
    ASSERT_EQ(attempt("debug.getregistry()['fw.Node'].getPosition = function() return 'generated' end"), "");
    // SetUp registered the methods before the function above was planted, so a second run is
    // needed to overwrite it. The two numbers below come from the native position, not from
    // 'generated'.
    register_core_manual_bindings(L());
    makeNode("node");
    EXPECT_EQ(results("return debug.getregistry()['fw.Node'].registerScriptHandler ~= nil, node:getPosition()"),
              (std::vector<std::string>{kTrue, "0", "0"}));

    const luamanual::Entry entries[] = {{"anything", [](lua_State*) { return 0; }}};
    // A class without a table is passed over: nothing stays on the stack, and no table is created
    // under that name.
    luamanual::extendClass(L(), {"fw.NoSuchClass", entries, 1});
    EXPECT_EQ(lua_gettop(L()), 0);
    EXPECT_EQ(results("return debug.getregistry()['fw.NoSuchClass'] == nil"), std::vector<std::string>{kTrue});
    // Without a Lua state the registrar does nothing and returns 0.
    EXPECT_EQ(register_core_manual_bindings(nullptr), 0);
}

TEST_F(CoreManualBindingsTest, NodeHandlerReceivesEventsUntilReplacedOrUnregistered)
{
    Node* node = makeNode("node");
    // Other functions may be held already, so the checks below compare with this count and not
    // with zero.
    const int before = heldFunctions();
    ASSERT_EQ(attempt("node:registerScriptHandler(makeRecorder('first'))"), "");
    ASSERT_EQ(attempt("node:registerScriptHandler(makeRecorder('second'))"), "");
    EXPECT_EQ(heldFunctions(), before + 1); // the first one was released
    // The events are raised natively and reach Lua through the script engine. Only 'second' may
    // appear in the calls, since the first handler was replaced.
    node->onEnter();
    node->onExit();
    EXPECT_EQ(calls(), (std::vector<std::string>{"second enter", "second exit"}));

    clearCalls();
    ASSERT_EQ(attempt("node:unregisterScriptHandler()"), "");
    EXPECT_EQ(heldFunctions(), before);
    node->onEnter();
    node->onExit();
    EXPECT_TRUE(calls().empty());

    EXPECT_TRUE(endsWith(attempt("node:registerScriptHandler()"),
                         "fw.Node:registerScriptHandler has wrong number of arguments: 0, was expecting 1\n"));
    EXPECT_TRUE(endsWith(attempt("node:unregisterScriptHandler(1)"),
                         "fw.Node:unregisterScriptHandler has wrong number of arguments: 1, was expecting 0\n"));
    // A value that is not a function registers nothing and leaks nothing.
    ASSERT_EQ(attempt("node:registerScriptHandler(42)"), "");
    EXPECT_EQ(heldFunctions(), before);
}

TEST_F(CoreManualBindingsTest, GetPositionIgnoresItsSeedArguments)
{
    makeNode("node")->setPosition(3, 4);
    // Up to two arguments are accepted and have no effect: each form must return the same 3 and 4.
    // A third one is an error.
    for (const char* call : {"node:getPosition()", "node:getPosition(5)", "node:getPosition(5, 6)"}) {
        EXPECT_EQ(results(std::string("return ") + call), (std::vector<std::string>{"3", "4"})) << call;
    }
    EXPECT_TRUE(endsWith(attempt("node:getPosition(1, 2, 3)"),
                         "fw.Node:getPosition function in Node has wrong number of arguments: 3, was expecting 0\n"));
    // Not a node at all: refused before any native call.
    EXPECT_TRUE(endsWith(attempt("debug.getregistry()['fw.Node'].getPosition({})"),
                         "invalid 'self' in function 'lua_fw_Node_getPosition'"));
}

TEST_F(CoreManualBindingsTest, SizeAndAnchorTakeNumbersOrARecord)
{
    Node* node = makeNode("node");
    // The two numbers stand for width and height in the size rows, and for x and y in the anchor
    // rows.
    struct Case {
        const char* code;
        float first;
        float second;
    };
    const Case cases[] = {
        {"return node:setContentSize(100, 50) == node", 100, 50},
        {"return node:setContentSize({width = 30, height = 20}) == node", 30, 20},
        {"return node:setAnchorPoint(0.25, 1) == node", 0.25f, 1},
        {"return node:setAnchorPoint({x = 0.5, y = 0}) == node", 0.5f, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(results(c.code), std::vector<std::string>{kTrue}) << c.code;
        // The method's name in the snippet decides which property is read back: setContentSize
        // contains "Size", setAnchorPoint does not.
        const bool size = std::string(c.code).find("Size") != std::string::npos;
        EXPECT_FLOAT_EQ(size ? node->getContentSize().width : node->getAnchorPoint().x, c.first) << c.code;
        EXPECT_FLOAT_EQ(size ? node->getContentSize().height : node->getAnchorPoint().y, c.second) << c.code;
    }
    // A failed conversion: no result and no change.
    EXPECT_EQ(results("return select('#', node:setContentSize('a', 1))"), std::vector<std::string>{"0"});
    EXPECT_EQ(results("return select('#', node:setAnchorPoint(1, 'b'))"), std::vector<std::string>{"0"});
    // 30 and 0.5 come from the last good row for each property, so neither failed call changed one
    // half of its pair.
    EXPECT_FLOAT_EQ(node->getContentSize().width, 30);
    EXPECT_FLOAT_EQ(node->getAnchorPoint().x, 0.5f);
    EXPECT_TRUE(endsWith(attempt("node:setContentSize(1, 2, 3)"),
                         "fw.Node:setContentSize has wrong number of arguments: 3, was expecting 1 \n"));
    EXPECT_TRUE(endsWith(attempt("node:setAnchorPoint()"),
                         "fw.Node:setAnchorPoint has wrong number of arguments: 0, was expecting 1 \n"));
}

TEST_F(CoreManualBindingsTest, AdditionalTransformTakesAnAffineTableOrSixteenNumbers)
{
    Node* node = makeNode("node");
    EXPECT_EQ(results("return node:setAdditionalTransform({a = 1, b = 0, c = 0, d = 1, tx = 5, ty = 0}) == node"),
              std::vector<std::string>{kTrue});
    // Element 12 of the column-major matrix is the translation along x. The node itself stands at
    // the origin, so tx = 5 shows up there unchanged.
    EXPECT_FLOAT_EQ(node->getNodeToParentTransform().m[12], 5);
    EXPECT_EQ(results("return node:setAdditionalTransform({1,0,0,0, 0,1,0,0, 0,0,1,0, 7,0,0,1}) == node"),
              std::vector<std::string>{kTrue});
    // The 7 is the thirteenth number and so element 12. Getting 7 and not 12 shows that a new
    // transform replaces the earlier one instead of adding to it.
    EXPECT_FLOAT_EQ(node->getNodeToParentTransform().m[12], 7);
    const std::string wrong = "fw.Node:setAdditionalTransform has wrong number of arguments: 1, was expecting 1 \n";
    // Without ty the table is no affine transform, and it does not hold sixteen numbers either.
    // The count was right, so the text says 1 given and 1 expected.
    EXPECT_TRUE(endsWith(attempt("node:setAdditionalTransform({a = 1, b = 0, c = 0, d = 1, tx = 5})"), wrong));
    EXPECT_TRUE(endsWith(attempt("node:setAdditionalTransform()"),
                         "fw.Node:setAdditionalTransform has wrong number of arguments: 0, was expecting 1 \n"));

    EXPECT_EQ(results("return node:setRotationQuat({x = 0, y = 0, z = 0, w = 1}) == node"),
              std::vector<std::string>{kTrue});
    EXPECT_TRUE(endsWith(attempt("node:setRotationQuat('q')"),
                         "fw.Node:setRotationQuat has wrong number of arguments: 1, was expecting 1 \n"));
}

TEST_F(CoreManualBindingsTest, EnumerateChildrenStopsOnTrueAndReleasesTheFunction)
{
    Node* parent = makeNode("parent");
    // Two of the three children share a name, so a full walk over 'a' makes two calls and one that
    // stops early makes one.
    for (const char* name : {"a", "b", "a"}) {
        Node* child = Node::create();
        child->setName(name);
        parent->addChild(child);
    }
    const int before = heldFunctions();
    EXPECT_EQ(results("return parent:enumerateChildren('a', makeRecorder('seen', 0)) == parent"),
              std::vector<std::string>{kTrue});
    EXPECT_EQ(calls(), (std::vector<std::string>{"seen fw.Node", "seen fw.Node"}));
    // The function is held only during the walk; afterwards the count is back where it started.
    EXPECT_EQ(heldFunctions(), before);

    clearCalls();
    // Returning true ends the walk at the first match, which leaves one entry where the recorder
    // above got two.
    ASSERT_EQ(attempt("parent:enumerateChildren('a', function(n) calls[#calls + 1] = n:getName() return true end)"),
              "");
    EXPECT_EQ(calls().size(), 1u);
    EXPECT_EQ(heldFunctions(), before);

    // An error inside the function ends that call only; the walk goes on.
    clearCalls();
    // The function notes its call before it raises the error, so two entries prove that the second
    // child was still visited.
    EXPECT_EQ(results("return parent:enumerateChildren('a', function() calls[#calls + 1] = 'x' error('boom') end) "
                      "== parent"),
              std::vector<std::string>{kTrue});
    EXPECT_EQ(calls().size(), 2u);
    // Neither a string nor a number: the empty pattern, which matches nothing.
    EXPECT_EQ(results("return parent:enumerateChildren({}, makeRecorder('none', 0)) == parent"),
              std::vector<std::string>{kTrue});
    EXPECT_TRUE(endsWith(attempt("parent:enumerateChildren('a')"),
                         "enumerateChildren has wrong number of arguments: 1, was expecting 2 \n"));
}

TEST_F(CoreManualBindingsTest, ScriptUpdateRunsEveryFrameUntilUnscheduled)
{
    Node* node = makeNode("node");
    node->onEnter();
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    const int before = heldFunctions();
    ASSERT_EQ(attempt("node:scheduleUpdateWithPriorityLua(makeRecorder('tick'), 0)"), "");
    // The scheduler is stepped by hand instead of by a main loop. The deltas have exact binary
    // values, so their text in the recorded calls is exact too.
    scheduler->update(0.25f);
    scheduler->update(0.5f);
    EXPECT_EQ(calls(), (std::vector<std::string>{"tick 0.25", "tick 0.5"}));

    clearCalls();
    ASSERT_EQ(attempt("node:unscheduleUpdate()"), "");
    // Unscheduling must also let go of the Lua function, or it would stay held for good.
    EXPECT_EQ(heldFunctions(), before);
    scheduler->update(0.25f);
    EXPECT_TRUE(calls().empty());

    // A priority that is no number: nothing scheduled and nothing kept.
    ASSERT_EQ(attempt("node:scheduleUpdateWithPriorityLua(makeRecorder('never'), 'high')"), "");
    // The recorder was passed in a valid position, so this shows that it is not kept when the
    // other argument is refused.
    EXPECT_EQ(heldFunctions(), before);
    scheduler->update(0.25f);
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(endsWith(attempt("node:scheduleUpdateWithPriorityLua(makeRecorder('x'))"),
                         "fw.Node:scheduleUpdateWithPriorityLua has wrong number of arguments: 1, was expecting 2\n"));
    node->onExit();
}

TEST_F(CoreManualBindingsTest, SceneWithoutWorldsGivesNilAndItsSettersTestTypes)
{
    setGlobal("scene", Scene::create(), "fw.Scene");
    makeNode("node");
    // The scene has neither world, and the null pointers reach the script as two nils.
    EXPECT_EQ(results("return scene:getNavMesh(), scene:getPhysics3DWorld()"),
              (std::vector<std::string>{"nil", "nil"}));
    // The node is a known type but not the one wanted, so each of these setters raises an error
    // instead of storing a wrong pointer.
    EXPECT_TRUE(endsWith(attempt("scene:setNavMesh(node)"), "invalid arguments in function 'lua_fw_Scene_setNavMesh'"));
    EXPECT_TRUE(endsWith(attempt("scene:setNavMeshDebugCamera(node)"),
                         "invalid arguments in function 'lua_fw_Scene_setNavMeshDebugCamera'"));
    EXPECT_TRUE(endsWith(attempt("scene:setPhysics3DDebugCamera(node)"),
                         "invalid arguments in function 'lua_fw_Scene_setPhysics3DDebugCamera'"));
    // Nil is accepted by all three setters. The first two return the scene, while the last returns
    // nothing, hence the count of 0.
    EXPECT_EQ(results("return scene:setNavMesh(nil) == scene, scene:setNavMeshDebugCamera(nil) == scene, "
                      "select('#', scene:setPhysics3DDebugCamera(nil))"),
              (std::vector<std::string>{kTrue, kTrue, "0"}));
    EXPECT_TRUE(endsWith(attempt("scene:setPhysics3DDebugCamera()"),
                         "fw.Scene:setPhysics3DDebugCamera has wrong number of arguments: 0, was expecting 1 \n"));
    EXPECT_TRUE(endsWith(attempt("scene:getNavMesh(1)"),
                         "fw.Scene:getNavMesh has wrong number of arguments: 1, was expecting 0 \n"));
    // A plain node is no scene.
    EXPECT_TRUE(endsWith(attempt("scene.getNavMesh(node)"), "invalid 'self' in function 'lua_fw_Scene_getNavMesh'"));
}

TEST_F(CoreManualBindingsTest, FollowAndSpeedRefuseMissingTargets)
{
    makeNode("node");
    // Only the form with a rectangle sets a boundary; the plain form and the one with an offset
    // leave it off.
    EXPECT_EQ(results("return fw.Follow:create(node):isBoundarySet(), "
                      "fw.Follow:create(node, {x = 0, y = 0, width = 960, height = 640}):isBoundarySet(), "
                      "fw.Follow:createWithOffset(node, 1, 2):isBoundarySet()"),
              (std::vector<std::string>{"false", kTrue, "false"}));

    // Nil gets through the argument check. It is the native creation that fails and logs the
    // reason, and the script receives nil instead of an error.
    EXPECT_EQ(results("return fw.Follow:create(nil)"), std::vector<std::string>{"nil"});
    EXPECT_EQ(results("return fw.Speed:create(nil, 2)"), std::vector<std::string>{"nil"});
    // The list is compared whole, so each failed creation must log exactly one line, in the order
    // of the calls.
    EXPECT_EQ(logged(), (std::vector<std::string>{"Follow::initWithTarget error: followedNode is nullptr!",
                                                  "Speed::initWithAction error: action is nullptr!"}));
    EXPECT_TRUE(endsWith(attempt("fw.Follow:createWithOffset(node, 10)"),
                         "fw.Follow:createWithOffset has wrong number of arguments: 2, was expecting 3\n "));
    EXPECT_TRUE(
        endsWith(attempt("fw.Follow:create(node, 'wide')"), "invalid arguments in function 'lua_fw_Follow_create'"));

    // The base class's accessors through a follow action; a numeric string
    // passes as a number.
    EXPECT_EQ(results("local a = fw.Follow:create(node) return a:setTag('7') == a, a:getTag(), tolua.type(a)"),
              (std::vector<std::string>{kTrue, "7", "fw.Follow"}));
    // A speed action built with new has no inner action, and in that state it counts as done.
    EXPECT_EQ(results("local s = fw.Speed:new() s:setSpeed(2.5) return s:getSpeed(), s:isDone(), tolua.type(s)"),
              (std::vector<std::string>{"2.5", kTrue, "fw.Speed"}));
    EXPECT_EQ(results("return fw.Scheduler:new():getTimeScale()"), std::vector<std::string>{"1"});
}

TEST_F(CoreManualBindingsTest, SharedTaskPoolHandleOutlivesDestroyInstance)
{
    // The handle is kept in a global so that the snippets below use the same user data after the
    // pool has been destroyed.
    EXPECT_EQ(results("pool = fw.AsyncTaskPool:getInstance() "
                      "return rawequal(pool, fw.AsyncTaskPool:getInstance()), tolua.type(pool), "
                      "pool:stopTasks(1) == pool"),
              (std::vector<std::string>{kTrue, "fw.AsyncTaskPool", kTrue}));
    EXPECT_EQ(results("return fw.AsyncTaskPool:destroyInstance() == fw.AsyncTaskPool"),
              std::vector<std::string>{kTrue});
    // The held user data reaches the pool made anew, never the deleted one.
    EXPECT_EQ(results("return pool:stopTasks(0) == pool"), std::vector<std::string>{kTrue});
    // Kinds 0, 1 and 2 are accepted elsewhere in this test. The numbers on either side of them and
    // a string that is no number must be refused before they reach the pool.
    for (const char* kind : {"3", "-1", "'x'"}) {
        EXPECT_TRUE(endsWith(attempt(std::string("pool:stopTasks(") + kind + ")"),
                             "invalid arguments in function 'lua_fw_AsyncTaskPool_stopTasks'"))
            << kind;
    }
    // A private pool belongs to its user data: collecting it stops and joins
    // its workers (the leak checker sees anything left behind).
    EXPECT_EQ(results("local own = fw.AsyncTaskPool:new() own:stopTasks(2) "
                      "local same = rawequal(own, fw.AsyncTaskPool:getInstance()) "
                      "own = nil collectgarbage() collectgarbage() return same"),
              std::vector<std::string>{"false"});
    // The calls above made the shared pool anew, so it is destroyed here and its threads do not
    // outlast the test.
    AsyncTaskPool::destroyInstance();
}

} // namespace
} // namespace fw::test
