// Timers and actions that scripts build from their own functions, argument
// lists and point arrays, run on a node of a running scene with the
// scheduler stepped by hand.
#include <string>
#include <vector>

#include "2d/Node.h"
#include "LuaTestHelpers.h"
#include "ScriptSceneTest.h"
#include "base/AutoreleasePool.h"

namespace fw::test {
namespace {

// Runs small Lua snippets against a live scene to check timers, call functions, sequences, curves
// and camera actions, then reads back values, errors and recorded calls. SetUp puts a global node
// into the scene, and globals set by one run stay visible to the next. Time is stepped in frames,
// and the first frame of a timer or action just starts its clock, so it takes one frame more than
// its length suggests. Reading the recorded calls empties them, so a later check sees just what
// came after.
class ScriptActionBindingsTest : public ScriptSceneTest {
protected:
    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        if (gl.context) {
            run("node = fw.Node:create() scene:addChild(node)");
        }
    }

    // Steps the scheduler count times by dt seconds.
    static void frames(int count, float dt)
    {
        for (int i = 0; i < count; ++i) {
            frame(dt);
        }
    }

    // Values the call-function actions keep for their functions.
    int keptValues()
    {
        // Walks the registry table with pairs, since its keys need not run from 1 without gaps.
        // Before the table exists, the empty one after "or" makes the answer 0.
        return std::stoi(value("(function() local n = 0 for _ in pairs(debug.getregistry()['fw.CallFunc.data'] or {})"
                               " do n = n + 1 end return n end)()"));
    }
};

TEST_F(ScriptActionBindingsTest, EachCreatorRaisesItsOwnTexts)
{
    run("scheduler = fw.Director:getInstance():getScheduler() pts = {{x = 0, y = 0}, {x = 1, y = 1}}");
    // The counts leave out self, so scheduler:scheduleScriptFunc(print, 1) reports 2. An empty
    // point array raises the count text as well, even though two arguments were given. The dot
    // calls at the end pass a node as self to reach the type check.
    const struct {
        const char* code;
        const char* text;
    } cases[] = {
        {"scheduler:scheduleScriptFunc(print, 1)",
         "fw.Scheduler:scheduleScriptFunc has wrong number of arguments: 2, was expecting 3\n"},
        {"scheduler:unscheduleScriptEntry()",
         "fw.Scheduler:unscheduleScriptEntry has wrong number of arguments: 0, was expecting 1\n"},
        {"fw.CallFunc:create()", "fw.CallFunc:create has wrong number of arguments: 0, was expecting 1\n"},
        {"fw.CallFunc:create(print, 1, 2)", "fw.CallFunc:create has wrong number of arguments: 3, was expecting 1\n"},
        {"fw.Sequence:create()", "fw.Sequence:create has wrong number of arguments: 0, was expecting 1\n"},
        {"fw.Spawn:create()", "fw.Spawn:create has wrong number of arguments: 0, was expecting 1\n"},
        {"fw.Sequence:create(fw.DelayTime:create(1), node)", "invalid arguments in function 'lua_fw_Sequence_create'"},
        {"fw.Spawn:create(io.stdout)", "invalid arguments in function 'lua_fw_Spawn_create'"},
        {"fw.CardinalSplineBy:create(1, pts)",
         "fw.CardinalSplineBy:create has wrong number of arguments: 2, was expecting 3\n"},
        {"fw.CatmullRomTo:create(2, {})", "fw.CatmullRomTo:create has wrong number of arguments: 2, was expecting 2\n"},
        {"fw.CatmullRomBy:create(1)", "fw.CatmullRomBy:create has wrong number of arguments: 1, was expecting 2\n"},
        {"fw.BezierBy:create(1, pts, 3)", "fw.BezierBy:create has wrong number of arguments: 3, was expecting 2\n"},
        {"fw.OrbitCamera:create(1, 1, 0, 0, 0, 0, 0):reverse(1)",
         "fw.ActionCamera:reverse has wrong number of arguments: 1, was expecting 0 \n"},
        {"fw.OrbitCamera:create(1, 1, 0, 0, 0, 0, 0):sphericalRadius(0, 0)",
         "fw.OrbitCamera:sphericalRadius has wrong number of arguments: 2, was expecting 3 \n"},
        {"fw.GridAction.reverse(node)", "invalid 'self' in function 'lua_fw_GridAction_reverse'"},
        {"fw.Scheduler.scheduleScriptFunc(node, print, 1, false)",
         "invalid 'self' in function 'lua_fw_Scheduler_scheduleScriptFunc'"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(errorEndsWith(errorOf(c.code), c.text)) << c.code;
    }
    // Values that do not convert give no result, without an error.
    for (const char* code : {"fw.CatmullRomTo:create('x', pts)", "fw.CardinalSplineBy:create(1, pts, {})",
                             "fw.CatmullRomBy:create(1, {1, 2})", "fw.BezierTo:create(1, pts)"}) {
        // select('#', ...) counts results, so a call that returned nil would give 1 and not pass
        // for one that returned nothing.
        EXPECT_EQ(value("select('#', " + std::string(code) + ")"), "0") << code;
    }
}

TEST_F(ScriptActionBindingsTest, AScriptTimerTicksAtItsIntervalUntilUnscheduled)
{
    run("scheduler = fw.Director:getInstance():getScheduler()"
        " id = scheduler:scheduleScriptFunc(record('tick'), 0.5, false)"
        " idle = scheduler:scheduleScriptFunc(record('paused'), 0.5, true)");
    EXPECT_EQ(value("type(id)"), "number");
    EXPECT_NE(value("id"), value("idle"));
    // The first frame starts the timer's clock.
    frames(5, 0.25f);
    // Four frames remain after the first, 4 * 0.25 = 1 second, which makes two ticks of 0.5. The
    // paused timer records nothing.
    EXPECT_EQ(calls(), (std::vector<std::string>{"tick 0.5", "tick 0.5"}));

    // Taken while both entries are scheduled, so the later difference of one is the function of id
    // alone; idle keeps its own.
    const int held = functionReferences();
    run("scheduler:unscheduleScriptEntry(id) scheduler:unscheduleScriptEntry(-1)"
        " scheduler:unscheduleScriptEntry(1e12)");
    frames(4, 0.25f);
    EXPECT_TRUE(calls().empty());
    // Objects waiting in the pool could still hold the function, so it is emptied before the
    // references are counted again.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(functionReferences(), held - 1) << "the removed entry lets go of its function";
}

TEST_F(ScriptActionBindingsTest, ACallFunctionGetsItsNodeAndATableOfDataOnly)
{
    // select('#', ...) tells an argument that was not passed from one passed as nil: the plain
    // call gets the node alone, the table arrives as a second argument, and the number 5 is
    // dropped, leaving a count of 1.
    run("function seen(tag) return function(...) local n, data = ... calls[#calls + 1] = tag .. ' ' .."
        " select('#', ...) .. ' ' .. tolua.type(n) .. ' ' .. tostring(data and data.k) end end"
        " node:runAction(fw.Sequence:create(fw.CallFunc:create(seen('plain')),"
        " fw.CallFunc:create(seen('table'), {k = 1}), fw.CallFunc:create(seen('number'), 5)))");
    // Call functions take no time, so frames of zero length are enough to carry the sequence
    // through all three.
    frame(0.0f);
    frame(0.0f);
    EXPECT_EQ(calls(), (std::vector<std::string>{"plain 1 fw.Node nil", "table 2 fw.Node 1", "number 1 fw.Node nil"}));
}

TEST_F(ScriptActionBindingsTest, DataArrivesOnEveryRunAndGoesWithTheLastCopyOfTheAction)
{
    run("function seen(tag) return function(n, data) calls[#calls + 1] = tag .. ' ' .. tostring(data and data.k) end"
        " end"
        " node:runAction(fw.RepeatForever:create(fw.Sequence:create(fw.DelayTime:create(0.1),"
        " fw.CallFunc:create(seen('again'), {k = 1}))))");
    // The first frame starts the delay's clock.
    for (int i = 0; i < 4; ++i) {
        frame(0.1f);
        // Other values come and go in the registry between the runs.
        run("local t = {} for i = 1, 20 do t[i] = fw.CallFunc:create(print, {k = 'other'}) end");
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    // Four frames of 0.1, less the one that starts the clock, leave three full delays.
    EXPECT_EQ(calls(), (std::vector<std::string>{"again 1", "again 1", "again 1"}));

    // The 80 call functions made in the loop are gone, so the one entry left belongs to the
    // repeating action.
    EXPECT_EQ(keptValues(), 1);

    // A clone keeps the function and the data after its source is gone.
    run("node:stopAllActions() node:runAction(fw.CallFunc:create(seen('clone'), {k = 2}):clone())");
    // The node runs just the clone; clearing the pool before the frame lets the source go first,
    // so the clone must hold the function and data itself.
    PoolManager::getInstance()->getCurrentPool()->clear();
    frame(0.0f);
    EXPECT_EQ(calls(), std::vector<std::string>{"clone 2"});

    EXPECT_EQ(keptValues(), 0) << "the last copy took its data with it";
}

TEST_F(ScriptActionBindingsTest, SequencesAndSpawnsTakeListsOrArraysOfActions)
{
    // Durations are 1, 2 and 4: a sequence adds them up to 7, while a spawn lasts as long as its
    // longest, 4. A nil or a string among the arguments is skipped without ending the list, so a
    // and b give 1 + 2 = 3.
    run("a = fw.DelayTime:create(1) b = fw.MoveBy:create(2, {x = 10, y = 0}) c = fw.DelayTime:create(4)");
    EXPECT_EQ(value("fw.Sequence:create(a, b, c):getDuration()"), "7");
    EXPECT_EQ(value("fw.Sequence:create({a, b, c}):getDuration()"), "7");
    EXPECT_EQ(value("fw.Sequence:create(a, nil, 'x', b):getDuration()"), "3");
    EXPECT_EQ(value("fw.Spawn:create(a, b, c):getDuration()"), "4");
    EXPECT_EQ(value("tolua.type(fw.Spawn:create({a, c}))"), "fw.Spawn");
    // One nil argument passes the argument count, unlike an empty call, which raises an error.
    EXPECT_EQ(value("fw.Sequence:create(nil)"), "nil") << "no action: no sequence";

    run("node:runAction(fw.Sequence:create(fw.MoveBy:create(1, {x = 10, y = 0}), fw.MoveBy:create(1, {x = 0, y = "
        "5})))");
    // One frame starts the clock and one second goes to each move, so both offsets add up.
    frames(3, 1.0f);
    EXPECT_EQ(value("node:getPositionX() .. ',' .. node:getPositionY()"), "10,5");
}

TEST_F(ScriptActionBindingsTest, CurvesFollowTheirPoints)
{
    // A Bezier curve ends at its third point; a fourth is not used.
    run("node:setPosition(0, 0) node:runAction(fw.BezierTo:create(1, {{x = 10, y = 40}, {x = 30, y = 40},"
        " {x = 40, y = 0}, {x = 99, y = 99}}))");
    frames(2, 1.0f);
    EXPECT_EQ(value("node:getPositionX() .. ',' .. node:getPositionY()"), "40,0");

    run("node:setPosition(0, 0) node:runAction(fw.CatmullRomTo:create(1, {{x = 0, y = 0}, {x = 20, y = 10},"
        " {x = 30, y = 30}}))");
    frames(2, 1.0f);
    EXPECT_EQ(value("node:getPositionX() .. ',' .. node:getPositionY()"), "30,30");

    // The By form counts its points from where the node stands: (5, 5) plus the last point (10, 0)
    // is (15, 5).
    run("node:setPosition(5, 5) node:runAction(fw.CardinalSplineBy:create(1, {{x = 0, y = 0}, {x = 10, y = 0}}, 0))");
    frames(2, 1.0f);
    EXPECT_EQ(value("node:getPositionX() .. ',' .. node:getPositionY()"), "15,5");
    EXPECT_EQ(value("tolua.type(fw.CatmullRomBy:create(1, {{x = 1, y = 1}}))"), "fw.CatmullRomBy");
}

TEST_F(ScriptActionBindingsTest, CameraAndGridActionsReverseAndTheOrbitReportsItsSphere)
{
    // The reverse plays the action backwards; scripts see it as the kind it
    // reverses.
    EXPECT_EQ(value("tolua.type(fw.OrbitCamera:create(2, 1, 0, 0, 0, 0, 0):reverse())"), "fw.ActionCamera");
    EXPECT_EQ(value("fw.OrbitCamera:create(2, 1, 0, 0, 0, 0, 0):reverse():getDuration()"), "2");
    EXPECT_EQ(value("tolua.type(fw.FlipX3D:create(1):reverse())"), "fw.GridAction");

    // Radius 10, 90 degrees from the z axis, 0 about it: the eye lies on the x axis.
    run("orbit = fw.OrbitCamera:create(1, 10, 0, 90, 0, 0, 0) node:runAction(orbit)");
    frames(2, 1.0f);
    run("frame = {orbit:sphericalRadius(0, 0, 0)}");
    EXPECT_EQ(value("#frame"), "3");
    // The angle was given as 90 degrees and comes back in radians: pi / 2 is 1.571.
    EXPECT_EQ(value("string.format('%.3f %.3f %.3f', frame[1], frame[2], frame[3])"), "10.000 1.571 0.000");
}

} // namespace
} // namespace fw::test
