// Script functions the 2D physics calls back: the world's queries and the
// contact listener's handlers, with a ball of radius 1 dropped onto a floor
// along y = 0 and the world stepped by hand at 60 steps a second.
#include <chipmunk/chipmunk.h>
#include <chipmunk/chipmunk_structs.h>
// The multi-threaded space's header lacks the C linkage block the others have.
extern "C" {
#include <chipmunk/cpHastySpace.h>
}

#include <string>
#include <vector>

#include "LuaEngineTestSupport.h"
#include "PhysicsScriptSupport.h"
#include "base/AutoreleasePool.h"
#include "physics/PhysicsContact.h"
#include "physics/PhysicsWorld.h"
#include "tolua++.h"

namespace fw::test {
namespace {

// Each test works through Lua globals that SetUp leaves behind: scene, world, floor, ball and the
// helpers place, steps and listen. Scripts act on those by name, and number and text bring a
// script expression back to C++ through the global result. Time moves only when a script calls
// steps, so positions depend on step counts rather than on the clock.
class PhysicsCallbackBindingsTest : public LuaEngineTest {
protected:
    void SetUp() override
    {
        LuaEngineTest::SetUp();
        // The factories have to be installed before the script below calls createWithPhysics.
        installPhysicsScenes();
        // The script retains the scene, and TearDown's release is the counterpart. place returns
        // the body rather than its node, so floor and ball are bodies. A contact test mask of -1
        // has all bits set, which lets this pair raise contact events.
        run("scene = fw.Scene:createWithPhysics() scene:retain() world = scene:getPhysicsWorld() "
            "world:setAutoStep(false) "
            "function place(body, x, y) local n = fw.Node:create() n:setPosition({x = x, y = y}) "
            "  scene:addChild(n) n:setPhysicsBody(body) return body end "
            "floor = place(fw.PhysicsBody:createEdgeSegment({x = -50, y = 0}, {x = 50, y = 0}, "
            "  {density = 1, restitution = 0, friction = 1}, 0), 0, 0) "
            "ball = place(fw.PhysicsBody:createCircle(1, {density = 1, restitution = 0, friction = 1}), 0, 3) "
            "floor:setContactTestBitmask(-1) ball:setContactTestBitmask(-1) "
            "function steps(n) for i = 1, n do world:step(1 / 60) end end "
            "function listen(l) fw.Director:getInstance():getEventDispatcher()"
            ":addEventListenerWithFixedPriority(l, 1) return l end");
        lua_getglobal(L(), "world");
        auto* world = static_cast<PhysicsWorld*>(tolua_tousertype(L(), -1, nullptr));
        // The stack is emptied before the assertion, so a failed lookup leaves nothing on it.
        lua_settop(L(), 0);
        ASSERT_NE(world, nullptr);
        // One solver thread, so every run takes the same steps.
        cpHastySpaceSetThreads(world->getSpace(), 1);
    }

    void TearDown() override
    {
        // Listeners added with listen have a fixed priority and sit in the shared director's
        // dispatcher, not on a node of the scene. They are taken out first, while the Lua state
        // their handlers belong to still exists.
        Director::getInstance()->getEventDispatcher()->removeCustomEventListeners(PhysicsContact::EVENT_NAME);
        run("scene:release()");
        ScenePhysicsFactory::uninstall();
        LuaEngineTest::TearDown();
    }

    // Evaluates a Lua expression by assigning it to the global result and reading that back. A
    // value that doesn't convert to a number, nil included, reads as 0.
    double number(const std::string& code)
    {
        EXPECT_EQ(engine->executeString(("result = " + code).c_str()), 0) << code;
        lua_getglobal(L(), "result");
        const double value = lua_tonumber(L(), -1);
        lua_settop(L(), 0);
        return value;
    }

    // Goes through tostring inside Lua, so nil arrives as "nil" and booleans as "true" or "false",
    // which the tests compare as plain text.
    std::string text(const std::string& code)
    {
        EXPECT_EQ(engine->executeString(("result = tostring(" + code + ")").c_str()), 0) << code;
        lua_getglobal(L(), "result");
        const char* value = lua_tostring(L(), -1);
        std::string out = value ? value : "";
        lua_settop(L(), 0);
        return out;
    }
};

TEST_F(PhysicsCallbackBindingsTest, ABeginHandlersAnswerDecidesWhetherTheBallLands)
{
    // The answer isn't judged by Lua's own truth rule, under which 0 is true: here 0 lets the ball
    // through just as false or no answer does.
    const struct {
        const char* handler;
        bool passesThrough;
    } cases[] = {
        {"function() end", true},           {"function() return false end", true},
        {"function() return 0 end", true},  {"function() return true end", false},
        {"function() return 1 end", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handler);
        // One ball serves all cases, and after a pass-through it lies far below the floor, so
        // height and velocity are reset before each drop.
        run("ball:getNode():setPosition({x = 0, y = 3}) ball:setVelocity({x = 0, y = 0})");
        run(std::string("listener = fw.EventListenerPhysicsContact:create() listener:registerScriptHandler(") +
            c.handler + ", 53) listen(listener) steps(120)");
        const double y = number("ball:getPosition().y");
        EXPECT_EQ(lastError(), "");
        if (c.passesThrough) {
            // At y = -5 a ball of radius 1 is wholly below the floor, not merely sunk into it.
            EXPECT_LT(y, -5);
        } else {
            // At rest the centre sits one radius above the floor, at y = 1; the margin allows for
            // the solver's slight overlap or bounce.
            EXPECT_NEAR(y, 1.0, 0.15);
        }
        // Otherwise this handler would still answer during the next case's drop.
        run("fw.Director:getInstance():getEventDispatcher():removeEventListener(listener)");
    }
}

TEST_F(PhysicsCallbackBindingsTest, EachHandlerTypeGetsItsArguments)
{
    // A listener without callbacks is refused by the dispatcher: the handlers
    // come first.
    run("listener = fw.EventListenerPhysicsContact:create() "
        "listener:registerScriptHandler(makeRecorder('begin', 1), 53) "
        "listener:registerScriptHandler(makeRecorder('pre', 1), 54) "
        "listener:registerScriptHandler(makeRecorder('post', 1), 55) "
        "listener:registerScriptHandler(makeRecorder('separate', 1), 56) listen(listener) steps(60)");
    // Lift the ball away so the pair parts.
    run("ball:setVelocity({x = 0, y = 300}) ball:setGravityEnable(false) steps(30)");
    // Pre and post handlers can run on many steps while the ball rests, so only the first line per
    // tag is kept, in order of arrival.
    std::vector<std::string> firsts;
    for (const std::string& line : calls()) {
        const std::string tag = line.substr(0, line.find(' '));
        bool seen = false;
        for (const std::string& first : firsts) {
            // The added space makes the tag match as a whole word at the start of the line.
            seen = seen || first.rfind(tag + " ", 0) == 0;
        }
        if (!seen) {
            firsts.push_back(line);
        }
    }
    // Comparing whole vectors checks the order of the first calls as well as their argument types.
    EXPECT_EQ(firsts, (std::vector<std::string>{
                          "begin fw.PhysicsContact", "pre fw.PhysicsContact fw.PhysicsContactPreSolve",
                          "post fw.PhysicsContact fw.PhysicsContactPostSolve", "separate fw.PhysicsContact"}));
}

TEST_F(PhysicsCallbackBindingsTest, UnknownTypesAndNonFunctionsInstallNothingAndHandlersGoWithTheListener)
{
    const int held = heldFunctions();
    run("listener = fw.EventListenerPhysicsContact:create() listener:retain() "
        "listener:registerScriptHandler(function() end, 99) "
        "listener:registerScriptHandler(function() end, 52) "
        "listener:registerScriptHandler('begin', 53)");
    EXPECT_EQ(heldFunctions(), held);
    lua_getglobal(L(), "listener");
    // The void pointer is read as Ref first and then cast down, so the compiler applies any offset
    // between base and derived class.
    auto* listener = static_cast<EventListenerPhysicsContact*>(static_cast<Ref*>(tolua_tousertype(L(), -1, nullptr)));
    lua_settop(L(), 0);
    ASSERT_NE(listener, nullptr);
    EXPECT_FALSE(listener->onContactBegin || listener->onContactPreSolve || listener->onContactPostSolve ||
                 listener->onContactSeparate);
    // 53.9 is the begin handler, truncated.
    run("listener:registerScriptHandler(function() return true end, 53.9)");
    EXPECT_TRUE(static_cast<bool>(listener->onContactBegin));
    // Rounding 53.9 would have given 54, the pre-solve type.
    EXPECT_FALSE(listener->onContactPreSolve);
    EXPECT_EQ(heldFunctions(), held + 1);
    // A second begin handler takes the first one's place.
    run("listener:registerScriptHandler(function() return false end, 53)");
    // The count stays at one above the start, not two: replacing a handler lets go of the old
    // function.
    EXPECT_EQ(heldFunctions(), held + 1);
    // The listener's handlers go with it.
    PoolManager::getInstance()->getCurrentPool()->clear();
    // With the pool cleared, this drops the reference the script took with retain. The Lua global
    // listener doesn't keep the object alive.
    run("listener:release()");
    EXPECT_EQ(heldFunctions(), held);
}

TEST_F(PhysicsCallbackBindingsTest, ContactsAsHandlersSeeThem)
{
    // The begin handler records only its first contact, guarded by seen.shape. The pre-solve
    // handler returns whether setRestitution handed back the same object, so its answer also bears
    // on whether the ball lands. It stores solve in kept for use after the call has ended.
    run("seen = {} listener = fw.EventListenerPhysicsContact:create() "
        "listener:registerScriptHandler(function(contact) "
        "  if not seen.shape then "
        "    local data = contact:getContactData() "
        "    seen.shape = tolua.type(contact:getShapeA()) .. ' ' .. tolua.type(contact:getShapeB()) "
        "    seen.pre = tostring(contact:getPreContactData()) "
        "    seen.max = data.POINT_MAX seen.points = #data.points seen.code = contact:getEventCode() "
        "  end "
        "  return true end, 53) "
        "listener:registerScriptHandler(function(contact, solve) "
        "  kept = solve "
        "  if not seen.friction then seen.friction = solve:getFriction() end "
        "  return solve:setRestitution(0) == solve end, 54) "
        "listen(listener) steps(60)");
    // Which shape comes first in the pair isn't fixed, so both orders pass.
    const std::string shapes = text("seen.shape");
    EXPECT_TRUE(shapes == "fw.PhysicsShapeEdgeSegment fw.PhysicsShapeCircle" ||
                shapes == "fw.PhysicsShapeCircle fw.PhysicsShapeEdgeSegment")
        << shapes;
    EXPECT_EQ(text("seen.pre"), "nil");
    EXPECT_EQ(number("seen.max"), 4);
    // A circle meets a straight segment at a single point, out of room for four.
    EXPECT_EQ(number("seen.points"), 1);
    EXPECT_EQ(number("seen.code"), static_cast<int>(PhysicsContact::EventCode::BEGIN));
    EXPECT_EQ(number("seen.friction"), 1);
    EXPECT_NEAR(number("ball:getPosition().y"), 1.0, 0.15);
    // The solver record lived only for its call.
    run("ok, message = pcall(function() return kept:getFriction() end)");
    EXPECT_EQ(text("ok"), "false");
    EXPECT_NE(text("message").find("invalid 'self'"), std::string::npos);
}

TEST_F(PhysicsCallbackBindingsTest, QueriesCallBackAndLeaveOneValue)
{
    const int held = heldFunctions();
    // A single step leaves the ball very near y = 3, which the points, rays and fractions below
    // rely on.
    run("steps(1) hits = {} "
        "function record(w, what) hits[#hits + 1] = { world = (w == world), what = what } return true end");
    // The vertical ray at x = 0 crosses ball and floor, two hits; at x = 100 it passes beyond the
    // floor's end at 50. The rectangle spans -5 to 5 both ways and so takes in both shapes.
    const struct {
        const char* query;
        const char* result; // tostring of what the query returns
        int hits;
    } cases[] = {
        // A callback that ran emptied the stack: nil comes back.
        {"world:rayCast(record, {x = 0, y = 10}, {x = 0, y = -10})", "nil", 2},
        {"world:rayCast(record, {x = 100, y = 10}, {x = 100, y = -10})", "world", 0},
        {"world:queryPoint(record, {x = 0, y = 3})", "nil", 1},
        {"world:queryPoint(record, {x = 30, y = 30})", "world", 0},
        {"world:queryRect(record, {x = -5, y = -5, width = 10, height = 10})", "nil", 2},
        // No function, or no point: nothing is asked and nothing returned.
        {"world:rayCast('record', {x = 0, y = 10}, {x = 0, y = -10})", "none", 0},
        {"world:queryPoint(record, 'here')", "none", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        run("hits = {}");
        // select('#', ...) tells a query that returned nothing from one that returned nil, which a
        // plain assignment would merge.
        run(std::string("local function show(...) if select('#', ...) == 0 then return 'none' end "
                        "local r = ... if r == world then return 'world' end return tostring(r) end "
                        "shown = show(") +
            c.query + ")");
        EXPECT_EQ(text("shown"), c.result);
        EXPECT_EQ(number("#hits"), c.hits);
        // Without a hit, hits[1] is nil and indexing it would raise an error.
        if (c.hits > 0) {
            EXPECT_EQ(text("hits[1].world"), "true");
        }
    }
    // What a ray hit hands its function: the shape as what it is, and where.
    run("hits = {} world:rayCast(function(w, info) hits[#hits + 1] = info return true end, "
        "{x = 0, y = 10}, {x = 0, y = -10})");
    EXPECT_EQ(text("tolua.type(hits[1].shape)"), "fw.PhysicsShapeCircle");
    // The ray comes from above and meets the top of the ball, at 3 + 1 = 4.
    EXPECT_NEAR(number("hits[1].contact.y"), 4.0, 0.05);
    // From y = 10 to 4 is 6 of the ray's 20 units, hence 0.3.
    EXPECT_NEAR(number("hits[1].fraction"), 0.3, 0.003);
    EXPECT_EQ(number("hits[1].ended.y"), -10);
    // An answer of false stops the ray at its first hit.
    run("hits = {} world:rayCast(function(w, info) hits[#hits + 1] = info end, {x = 0, y = 10}, {x = 0, y = -10})");
    // This function returns nothing, which counts as false; the same ray gave two hits when record
    // returned true.
    EXPECT_EQ(number("#hits"), 1);
    // Every query gives its function back.
    EXPECT_EQ(heldFunctions(), held);
}

} // namespace
} // namespace fw::test
