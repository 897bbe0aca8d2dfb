// Timelines, the timeline action, its tag holder and the timeline node from
// scripts: frames and timelines in and out with their own types, playback by
// every form of gotoFrameAndPlay and by named ranges, callbacks that scripts
// cannot install here, and refusals of what the engine cannot take.
#include <string>

#include "TimelineScriptTest.h"
#include "editor-support/atelier/ActionTimeline/ActionTimeline.h"
#include "tolua++.h"

namespace fw::test {
namespace {

using atelier::timeline::ActionTimeline;

// Builds timelines, frames, actions and timeline nodes in Lua and reads their state back as text,
// mostly through run, value and errorText of the base fixture. Playback tests start from
// makeAction, which replaces the global "a" with a fresh action, so that frames, ranges and
// playing state do not carry over between cases. Where a native callback is needed, action()
// fetches the C++ object behind such a global. Refused calls are checked by their exact message,
// and often by the state they must leave unchanged.
class TimelineBindingsTest : public TimelineScriptTest {
protected:
    // The action a global holds.
    ActionTimeline* action(const char* global)
    {
        // The value is pushed here and popped again below, so the stack keeps its height. The cast
        // does not check the type, so the named global must really hold an ActionTimeline; a
        // global that is nil gives a null pointer.
        lua_getglobal(L(), global);
        auto* a = static_cast<ActionTimeline*>(tolua_tousertype(L(), -1, nullptr));
        lua_pop(L(), 1);
        return a;
    }

    // A 10-frame action with one (empty) timeline, so that it steps, and the
    // range "walk" over frames 2 to 8.
    void makeAction()
    {
        run("a = atl.ActionTimeline:create() a:setDuration(10) a:addTimeline(atl.Timeline:create())\n"
            "a:addAnimationInfo({name = 'walk', startIndex = 2, endIndex = 8})");
    }
};

// Lua source text, not a number: it is spliced into scripts as in "a:step(5.5 * (1 / 60))", where
// the parentheses keep it a single factor.
const char* const kFrameInterval = "(1 / 60)";

// The argument count selects the form: start; start and loop; start, end and loop; start, end,
// current and loop. Without an end the action's duration is used, and without a current frame
// playback begins at the start, so (3) gives start 3, end 10, current 3. The numeric string '12'
// is taken as a number, and a start beyond the duration is not clamped.
TEST_F(TimelineBindingsTest, GotoFrameAndPlayTakesOneToFourArgumentsByCount)
{
    const struct {
        const char* call;
        const char* state; // start, end, current, playing
    } cases[] = {
        {"a:gotoFrameAndPlay(3)", "3,10,3,true"},
        {"a:gotoFrameAndPlay('12')", "12,10,12,true"},
        {"a:gotoFrameAndPlay(3, false)", "3,10,3,true"},
        {"a:gotoFrameAndPlay(1, 6, true)", "1,6,1,true"},
        {"a:gotoFrameAndPlay(1, 6, 4, false)", "1,6,4,true"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // A fresh action per case, so that an end frame set by one form cannot hide a missing one
        // in the next.
        makeAction();
        // The call must return the action itself, so that scripts can chain; otherwise the Lua
        // assert fails the run.
        run(std::string("assert(rawequal(") + c.call + ", a))");
        EXPECT_EQ(value("a:getStartFrame() .. ',' .. a:getEndFrame() .. ',' .. a:getCurrentFrame() .. ',' .. "
                        "tostring(a:isPlaying())"),
                  c.state);
    }
    const struct {
        const char* call;
        // How many arguments the message reports, not counting self.
        int given;
    } refused[] = {
        {"a:gotoFrameAndPlay()", 0},        {"a:gotoFrameAndPlay(1, 2, 3, 4, true)", 5},
        {"a:gotoFrameAndPlay('abc')", 1},   {"a:gotoFrameAndPlay(1, 2)", 2},
        {"a:gotoFrameAndPlay(1, 2, 3)", 3}, {"a:gotoFrameAndPlay(1, 2, 3, 4)", 4},
    };
    makeAction();
    for (const auto& c : refused) {
        // The expected count is 4 for each refusal, even where the count was fine and a type was
        // wrong. 'abc' with one argument and (1, 2), whose second value is no boolean, both end up
        // here because no form matched.
        EXPECT_EQ(errorText(c.call), wrongCount("atl.ActionTimeline:gotoFrameAndPlay", c.given, 4)) << c.call;
    }
    // One action served all the refused calls, and it still stands at frame 0: a refusal changes
    // nothing.
    EXPECT_EQ(value("a:getCurrentFrame()"), "0");
}

// The range 'walk' covers frames 2 to 8, and a step of one second is 60 frames, far past its end.
// Without loop the action stops on the last frame, 8; with loop it goes back to frame 2 and keeps
// playing. A nil loop counts as false.
TEST_F(TimelineBindingsTest, NamedRangesPlayOnceOrLoop)
{
    const struct {
        const char* loop;
        const char* after; // current frame, playing, once past the end
    } cases[] = {
        {"nil", "8,false"},
        {"false", "8,false"},
        {"true", "2,true"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loop);
        makeAction();
        run(std::string("a:play('walk', ") + c.loop + ")");
        EXPECT_EQ(value("a:getStartFrame() .. ',' .. a:getEndFrame() .. ',' .. a:getCurrentFrame()"), "2,8,2");
        run("a:step(1)");
        EXPECT_EQ(value("a:getCurrentFrame() .. ',' .. tostring(a:isPlaying())"), c.after);
    }
    // A fresh action is needed here: the last case left its action looping, which would hide
    // whether an unknown name starts anything.
    makeAction();
    run("a:play('run', true)");
    EXPECT_EQ(value("a:isPlaying()"), "false");
    // The loop flag must be a boolean or nil, so the number 1 is refused rather than read as true,
    // and the check below shows that nothing started to play.
    EXPECT_EQ(errorText("a:play('walk', 1)"), invalid("lua_fw_studio_ActionTimeline_play"));
    EXPECT_EQ(value("a:isPlaying()"), "false");
}

TEST_F(TimelineBindingsTest, AnimationInfosCrossAsTables)
{
    makeAction();
    // The same three fields that makeAction passed in come back as a Lua table.
    run("i = a:getAnimationInfo('walk')");
    EXPECT_EQ(value("i.name .. ',' .. i.startIndex .. ',' .. i.endIndex"), "walk,2,8");
    // A second info of the same name changes nothing.
    run("a:addAnimationInfo({name = 'walk', startIndex = 0, endIndex = 1})");
    // The end is still 8 from makeAction and not 1, so changing a range means removing its info
    // first.
    EXPECT_EQ(value("a:getAnimationInfo('walk').endIndex"), "8");
    // A name never added gives an empty info.
    run("i = a:getAnimationInfo('fly')");
    EXPECT_EQ(value("'[' .. i.name .. '],' .. i.startIndex .. ',' .. i.endIndex"), "[],0,0");
    EXPECT_EQ(value("a:IsAnimationInfoExists('walk')"), "true");
    run("a:removeAnimationInfo('walk')");
    EXPECT_EQ(value("a:IsAnimationInfoExists('walk')"), "false");
    EXPECT_EQ(errorText("a:addAnimationInfo('walk')"), invalid("lua_fw_studio_ActionTimeline_addAnimationInfo"));
    EXPECT_EQ(errorText("a:IsAnimationInfoExists({})"), invalid("lua_fw_studio_ActionTimeline_IsAnimationInfoExists"));
}

TEST_F(TimelineBindingsTest, ScriptCallbacksAreEmptyAndLeaveNativeOnesAsSpecified)
{
    for (const char* argument : {"function() hit = true end", "nil"}) {
        SCOPED_TRACE(argument);
        makeAction();
        // The native callbacks below refer to these two locals, so they must be removed before the
        // round ends; the last two lines of the loop do that.
        int lastFrames = 0;
        int frameEnds = 0;
        action("a")->setLastFrameCallFunc([&lastFrames] { ++lastFrames; });
        action("a")->addFrameEndCallFunc(5, "k", [&frameEnds] { ++frameEnds; });
        // A key and a function from a script install nothing: the native
        // callback of that key stays.
        run(std::string("a:addFrameEndCallFunc(5, 'k', ") + argument + ")");
        // Frame 6 is passed by the second step below, so a function that had been installed here
        // would set 'hit'.
        run(std::string("a:addFrameEndCallFunc(6, 'other', ") + argument + ")");
        // Stepping by 5.5 intervals lands in the middle of frame 5, away from a frame boundary
        // where rounding could decide the result.
        run("a:gotoFrameAndPlay(0, 10, false) a:step(5.5 * " + std::string(kFrameInterval) + ")");
        EXPECT_EQ(frameEnds, 1);
        // Together with the 5.5 intervals above this makes 10.5, just past the end frame 10, so
        // the last-frame callback has run exactly once.
        run("a:step(5 * " + std::string(kFrameInterval) + ")");
        EXPECT_EQ(lastFrames, 1);
        // A script's last-frame callback removes the native one.
        run(std::string("assert(rawequal(a:setLastFrameCallFunc(") + argument + "), a))");
        // The whole range is played again in a single step. The count staying at 1 shows that the
        // native last-frame callback is gone.
        run("a:gotoFrameAndPlay(0, 10, false) a:step(10.5 * " + std::string(kFrameInterval) + ")");
        EXPECT_EQ(lastFrames, 1);
        EXPECT_EQ(value("hit"), "nil");
        action("a")->setLastFrameCallFunc(nullptr);
        action("a")->removeFrameEndCallFuncs(5);
    }
    makeAction();
    EXPECT_EQ(errorText("a:setLastFrameCallFunc()"), wrongCount("atl.ActionTimeline:setLastFrameCallFunc", 0, 1));
    // The count leaves out self: a frame and a key are 2 of the 3 arguments needed.
    EXPECT_EQ(errorText("a:addFrameEndCallFunc(1, 'k')"), wrongCount("atl.ActionTimeline:addFrameEndCallFunc", 2, 3));
    EXPECT_EQ(errorText("a:setAnimationEndCallFunc('walk')"),
              wrongCount("atl.ActionTimeline:setAnimationEndCallFunc", 1, 2));
    // With both arguments the call is accepted, and the range it names is still there afterwards.
    run("a:setAnimationEndCallFunc('walk', function() end)");
    EXPECT_EQ(value("a:IsAnimationInfoExists('walk')"), "true");
}

TEST_F(TimelineBindingsTest, FramesAndTimelinesComeOutWithTheirOwnTypes)
{
    run("t = atl.Timeline:create()");
    EXPECT_EQ(value("#t:getFrames()"), "0");
    run("c = atl.ColorFrame:create() t:addFrame(c)");
    EXPECT_EQ(value("#t:getFrames()"), "1");
    // The element is reported as atl.ColorFrame and not as a general frame type, so scripts can
    // call the methods of its own class on it.
    EXPECT_EQ(value("tolua.type(t:getFrames()[1])"), "atl.ColorFrame");
    EXPECT_EQ(value("rawequal(t:getFrames()[1], c) and rawequal(c:getTimeline(), t)"), "true");
    // Insert positions count from 0, while the Lua table counts from 1. The scale frame goes in at
    // 0 and the event frame at 1, which pushes the colour frame to the third place.
    run("t:insertFrame(atl.ScaleFrame:create(), 0) t:insertFrame(atl.EventFrame:create(), 1)");
    EXPECT_EQ(value("tolua.type(t:getFrames()[1]) .. ',' .. tolua.type(t:getFrames()[2]) .. ',' .. "
                    "tolua.type(t:getFrames()[3])"),
              "atl.ScaleFrame,atl.EventFrame,atl.ColorFrame");
    // Removal also clears the frame's link to its timeline, so the frame in c reports nil and two
    // frames remain.
    run("t:removeFrame(c)");
    EXPECT_EQ(value("#t:getFrames() .. ',' .. tostring(c:getTimeline())"), "2,nil");

    // The clone copies the action tag and the frames themselves: its second frame is an event
    // frame too, but a different object from the one in t.
    run("t:setActionTag(7) k = t:clone()");
    EXPECT_EQ(value("tolua.type(k) .. ',' .. k:getActionTag() .. ',' .. #k:getFrames()"), "atl.Timeline,7,2");
    EXPECT_EQ(value("tolua.type(k:getFrames()[2]) .. ',' .. tostring(rawequal(k:getFrames()[2], t:getFrames()[2]))"),
              "atl.EventFrame,false");

    run("a = atl.ActionTimeline:create() a:addTimeline(t) a:addTimeline(atl.Timeline:new())");
    EXPECT_EQ(value("#a:getTimelines() .. ',' .. tolua.type(a:getTimelines()[1])"), "2,atl.Timeline");
    EXPECT_EQ(value("rawequal(t:getActionTimeline(), a)"), "true");
    // As with frames, a timeline taken out of its action no longer refers to it.
    run("a:removeTimeline(t)");
    EXPECT_EQ(value("#a:getTimelines() .. ',' .. tostring(t:getActionTimeline())"), "1,nil");
}

TEST_F(TimelineBindingsTest, NilFramesAndTimelinesAreRefused)
{
    run("t = atl.Timeline:create() t:addFrame(atl.ScaleFrame:create()) a = atl.ActionTimeline:create() "
        "a:addTimeline(t)");
    const struct {
        const char* call;
        // The binding whose name must appear in the message. The cases cover nil, an object of the
        // wrong class and an index that is no number.
        const char* binding;
    } cases[] = {
        {"t:addFrame(nil)", "lua_fw_studio_Timeline_addFrame"},
        {"t:insertFrame(nil, 0)", "lua_fw_studio_Timeline_insertFrame"},
        {"t:removeFrame(nil)", "lua_fw_studio_Timeline_removeFrame"},
        {"t:addFrame(fw.Node:create())", "lua_fw_studio_Timeline_addFrame"},
        {"t:insertFrame(atl.ScaleFrame:create(), 'x')", "lua_fw_studio_Timeline_insertFrame"},
        {"a:addTimeline(nil)", "lua_fw_studio_ActionTimeline_addTimeline"},
        {"a:removeTimeline(nil)", "lua_fw_studio_ActionTimeline_removeTimeline"},
        {"a:addTimeline(atl.ScaleFrame:create())", "lua_fw_studio_ActionTimeline_addTimeline"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorText(c.call), invalid(c.binding)) << c.call;
    }
    // The setup added one frame and one timeline, and both counts are still 1, so none of the
    // refused calls had a partial effect.
    EXPECT_EQ(value("#t:getFrames() .. ',' .. #a:getTimelines()"), "1,1");
    EXPECT_EQ(errorText("t:insertFrame(atl.ScaleFrame:create())"), wrongCount("atl.Timeline:insertFrame", 1, 2));
}

// Lua numbers are doubles, so the values read back show what the native side stores. A speed of
// 0.1 returns as 0.10000000149011612, the nearest float, while 0.5 is exact in both types.
// Durations and tags are integers and lose their fraction: 40.9 becomes 40 and 2.5 becomes 2.
TEST_F(TimelineBindingsTest, SpeedTagsAndFramesKeepTheirNativeTypes)
{
    const struct {
        const char* script;
        const char* expression;
        const char* expected;
    } cases[] = {
        {"a = atl.ActionTimeline:create() a:setTimeSpeed(0.5)", "a:getTimeSpeed()", "0.5"},
        {"a = atl.ActionTimeline:create() a:setTimeSpeed(0.1)", "string.format('%.17g', a:getTimeSpeed())",
         "0.10000000149011612"},
        {"a = atl.ActionTimeline:create() a:setDuration(40.9)", "a:getDuration()", "40"},
        {"a = atl.ActionTimeline:create() a:setDuration(20) a:gotoFrameAndPause(4)",
         "a:getCurrentFrame() .. ',' .. tostring(a:isPlaying())", "4,false"},
        {"a = atl.ActionTimeline:create() a:setDuration(20) a:gotoFrameAndPlay(2, 9, false) a:setCurrentFrame(5)",
         "a:getCurrentFrame()", "5"},
        {"a = atl.ActionTimeline:create() a:setDuration(20) a:gotoFrameAndPlay(2, 9, false) a:pause()", "a:isPlaying()",
         "false"},
        {"a = atl.ActionTimeline:create() a:setDuration(20) a:pause() a:resume()", "a:isPlaying()", "true"},
        {"a = atl.ActionTimeline:new()", "a:init()", "true"},
        {"d = atl.ActionTimelineData:create(7)", "tolua.type(d) .. ',' .. d:getActionTag()",
         "atl.ActionTimelineData,7"},
        {"d = atl.ActionTimelineData:new()", "d:getActionTag()", "0"},
        {"d = atl.ActionTimelineData:new() d:setActionTag(-3)", "d:getActionTag()", "-3"},
        {"d = atl.ActionTimelineData:new()", "tostring(d:init(12)) .. ',' .. d:getActionTag()", "true,12"},
        {"t = atl.Timeline:new() t:setActionTag(2.5)", "t:getActionTag()", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        run(c.script);
        EXPECT_EQ(value(c.expression), c.expected);
    }
    const char* staticEnd = "\n ";
    EXPECT_EQ(errorText("atl.ActionTimelineData:create()"),
              wrongCount("atl.ActionTimelineData:create", 0, 1, staticEnd));
    // With a dot instead of a colon the 1 stands where the class belongs, so the binding sees no
    // arguments at all.
    EXPECT_EQ(errorText("atl.ActionTimelineData.create(1)"),
              wrongCount("atl.ActionTimelineData:create", 0, 1, staticEnd));
    EXPECT_EQ(errorText("atl.ActionTimelineData:create('x')"), invalid("lua_fw_studio_ActionTimelineData_create"));
    // The constructor reports its errors under the class's own name, not as 'new'.
    EXPECT_EQ(errorText("atl.ActionTimeline:new(1)"), wrongCount("atl.ActionTimeline:ActionTimeline", 1, 0));
    EXPECT_EQ(errorText("atl.ActionTimeline:create():setTimeSpeed('fast')"),
              invalid("lua_fw_studio_ActionTimeline_setTimeSpeed"));
}

TEST_F(TimelineBindingsTest, ATimelineNodeHoldsItsRootAsAChildWithTheAction)
{
    // The root starts out as a child of p, so that the checks can show the node taking it over:
    // r's parent becomes n, and p is left with no children.
    run("p = fw.Node:create() r = fw.Node:create() p:addChild(r) a = atl.ActionTimeline:create()\n"
        "n = atl.ActionTimelineNode:create(r, a)");
    EXPECT_EQ(value("tolua.type(n)"), "atl.ActionTimelineNode");
    EXPECT_EQ(value("rawequal(n:getRoot(), r) and rawequal(n:getActionTimeline(), a) and rawequal(r:getParent(), n)"),
              "true");
    EXPECT_EQ(value("p:getChildrenCount()"), "0");
    // Unlike addFrame and addTimeline, these setters accept nil, which clears the root and the
    // action.
    run("n:setRoot(nil) n:setActionTimeline(nil)");
    EXPECT_EQ(value("tostring(n:getRoot()) .. ',' .. tostring(n:getActionTimeline())"), "nil,nil");

    run("m = atl.ActionTimelineNode:new()");
    // A node made by new gets its contents through init. Without a root it succeeds and simply has
    // no child.
    EXPECT_EQ(value("m:init(nil, nil)"), "true");
    EXPECT_EQ(value("tostring(m:getRoot()) .. ',' .. m:getChildrenCount()"), "nil,0");
    EXPECT_EQ(value("tolua.type(atl.ActionTimelineNode:create(nil, nil))"), "atl.ActionTimelineNode");
    EXPECT_EQ(errorText("atl.ActionTimelineNode:create(r)"), wrongCount("atl.ActionTimelineNode:create", 1, 2, "\n "));
    // nil is accepted in either place, but an object of the wrong class is not: here a node stands
    // in for the action, and in the next call an action stands in for the root.
    EXPECT_EQ(errorText("atl.ActionTimelineNode:create(r, r)"), invalid("lua_fw_studio_ActionTimelineNode_create"));
    EXPECT_EQ(errorText("m:init(a, a)"), invalid("lua_fw_studio_ActionTimelineNode_init"));
}

} // namespace
} // namespace fw::test
