// The action and draw-node classes as scripts see them: which form a call
// picks, the texts of refused calls, and actions made in Lua running on nodes.
#include <string>

#include "2d/ActionManager.h"
#include "2d/Node.h"
#include "2d/actions/ActionInstant.h"
#include "2d/actions/ActionSpline.h"
#include "2d/core/Director.h"
#include "BindingTestSupport.h"
#include "DirectorFixture.h"
#include "base/AutoreleasePool.h"

namespace fw::test {
namespace {

// Nodes are made natively and shared with the script as globals, so a test can start an action in
// Lua and read its effect in C++. No scene or main loop runs: time passes only when a test steps
// an action manager, either the director's through runOut() or update(), or one the script made
// itself.
class ActionBindingsTest : public BindingTest {
protected:
    // A running native node as the script global `name`.
    Node* runningNode(const char* name)
    {
        Node* node = Node::create();
        // There is no scene to enter the node, so it is done by hand. The tests that use such a
        // node call onExit() at their end to match.
        node->onEnter();
        // The push leaves one value on the Lua stack and lua_setglobal takes it off again, so the
        // stack is level on return.
        stack()->pushObject(node, "fw.Node");
        lua_setglobal(L(), name);
        return node;
    }
    // Steps every action until none is left on the node (at most 100 frames).
    static void runOut(Node* node)
    {
        // The limit of 100 frames of 0.1 s, 10 s in all, keeps an endless action from hanging the
        // test. Reaching it is not reported, so the caller's own checks must notice an action that
        // did not finish.
        for (int frame = 0; frame < 100 && node->getNumberOfRunningActions() > 0; ++frame) {
            Director::getInstance()->getActionManager()->update(0.1f);
        }
    }
};

TEST_F(ActionBindingsTest, RefusedCallsRaiseTheirTexts)
{
    // wrongCountText takes the function, the count given, the count expected and the tail. The
    // tail depends on the binding: a space and line break for object methods, a line break and
    // space for most create functions, nothing for ScaleTo and Animation. Where a function has
    // several forms, a value that fits none of them also ends in a count text, as setEye({}, 2, 3)
    // does. CardinalSplineBy inherits initWithDuration, so its error names the CardinalSplineTo
    // binding.
    const struct {
        const char* call;
        std::string error;
    } cases[] = {
        {"fw.ScaleTo:create(1)", wrongCountText("fw.ScaleTo:create", 1, 4, "")},
        {"fw.RotateTo:new():initWithDuration(1, 5)", wrongCountText("fw.RotateTo:initWithDuration", 2, 3, " \n")},
        {"fw.BezierBy:new():initWithDuration(1, {})",
         "invalid arguments in function 'lua_fw_BezierBy_initWithDuration'"},
        {"fw.ActionFloat:create(1, 2, 3)", wrongCountText("fw.ActionFloat:create", 3, 4, "\n ")},
        {"fw.JumpTo:create(1, 'x', 2, 3)", "invalid arguments in function 'lua_fw_JumpTo_create'"},
        {"fw.Show:create(1)", wrongCountText("fw.Show:create", 1, 0, "\n ")},
        {"fw.FlipX:create()", wrongCountText("fw.FlipX:create", 0, 1, "\n ")},
        {"fw.Place:create(5)", "invalid arguments in function 'lua_fw_Place_create'"},
        {"fw.DrawNode:create():drawLine({x = 0, y = 0}, 1, {})",
         "invalid arguments in function 'lua_fw_DrawNode_drawLine'"},
        {"fw.DrawNode:create():drawRect({}, {})", wrongCountText("fw.DrawNode:drawRect", 2, 3, " \n")},
        {"local m = fw.DelayTime:create(1) fw.EaseSineOut:create(m, m)",
         wrongCountText("fw.EaseSineOut:create", 2, 1, "\n ")},
        {"fw.EaseBackIn:create(fw.Node:create())", "invalid arguments in function 'lua_fw_EaseBackIn_create'"},
        {"fw.EaseCubicActionIn:create('x')", "invalid arguments in function 'lua_fw_EaseCubicActionIn_create'"},
        {"fw.EaseIn:create(fw.DelayTime:create(1))", wrongCountText("fw.EaseIn:create", 1, 2, "\n ")},
        {"fw.OrbitCamera:create(1, 2, 3, 4, 5, 6)", wrongCountText("fw.OrbitCamera:create", 6, 7, "\n ")},
        {"fw.ActionCamera:new():setEye(1, 2)", wrongCountText("fw.ActionCamera:setEye", 2, 1, " \n")},
        {"fw.ActionCamera:new():setEye({}, 2, 3)", wrongCountText("fw.ActionCamera:setEye", 3, 1, " \n")},
        {"fw.ActionTween:create(1, {}, 0, 1)", "invalid arguments in function 'lua_fw_ActionTween_create'"},
        {"fw.Animation:create({})", wrongCountText("fw.Animation:create", 1, 0, "")},
        {"fw.Animation:new():initWithAnimationFrames({}, 1)",
         wrongCountText("fw.Animation:initWithAnimationFrames", 2, 3, " \n")},
        {"fw.Animation:createWithSpriteFrames({}, {})",
         "invalid arguments in function 'lua_fw_Animation_createWithSpriteFrames'"},
        {"fw.RemoveSelf:create(true, 1)", wrongCountText("fw.RemoveSelf:create", 2, 0, "\n ")},
        {"fw.CallFunc:new():setTargetCallback(1)", "invalid arguments in function 'lua_fw_CallFunc_setTargetCallback'"},
        {"fw.CardinalSplineTo:new():initWithDuration(1, {}, 0.5)",
         "invalid arguments in function 'lua_fw_CardinalSplineTo_initWithDuration'"},
        {"fw.CardinalSplineBy:new():initWithDuration(1, {{x = 0, y = 0}}, 0.5)",
         "invalid arguments in function 'lua_fw_CardinalSplineTo_initWithDuration'"},
        {"fw.CardinalSplineTo:new():updatePosition(1, 2)",
         wrongCountText("fw.CardinalSplineTo:updatePosition", 2, 1, " \n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string error = errorOf(c.call);
        // Only the end is compared, since the raised text may start with the position in the
        // snippet.
        EXPECT_TRUE(endsWith(error, c.error)) << error;
    }
}

TEST_F(ActionBindingsTest, ActionsMadeInLuaRunOnNodes)
{
    Node* node = runningNode("node");
    // A z other than 0 tells a relative move that leaves z alone from one that sets it to 0.
    node->setPositionZ(7);
    run("seq = fw.Sequence:new()\n"
        "ok = seq:init({fw.MoveBy:create(1, {x = 10, y = 20}), fw.FadeTo:create(1, 300)})\n"
        "node:runAction(seq)");
    EXPECT_TRUE(boolean("return ok"));
    // The two actions of 1 s each need a little over 20 frames, well within the limit of runOut().
    runOut(node);
    EXPECT_TRUE(node->getPosition3D() == Vec3(10, 20, 7)) << "the table chose the move with a z of 0";
    // 300 - 256 = 44.
    EXPECT_EQ(node->getOpacity(), 44) << "300 reaches the action as its low byte";

    // A Spawn without actions runs beside the rotation and must not disturb it. Two angles pick
    // the form that turns the x and y axes separately, while the table further down picks the 3D
    // form.
    run("node:runAction(fw.Spawn:new()) node:runAction(fw.RotateTo:create(1, 10, 20))");
    runOut(node);
    EXPECT_FLOAT_EQ(node->getRotationSkewX(), 10);
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), 20);
    run("node:runAction(fw.RotateTo:create(1, {x = 1, y = 2, z = 3}))");
    runOut(node);
    EXPECT_TRUE(node->getRotation3D() == Vec3(1, 2, 3));

    run("node:runAction(fw.TintTo:create(1, {r = 255, g = 0, b = 0}))");
    runOut(node);
    EXPECT_EQ(node->getColor(), Color3B(255, 0, 0));

    // The function of an ActionFloat is never read: the action still runs out.
    run("called = false\n"
        "node:runAction(fw.ActionFloat:create(0.5, 1, 2, function() called = true end))");
    runOut(node);
    EXPECT_FALSE(boolean("return called"));

    // init() returns true, so the "and" hands the Hide to runAction. The sequence is only
    // initialised here and does not run.
    run("node:runAction(fw.Sequence:new():init({fw.Hide:create()}) and fw.Hide:create())");
    runOut(node);
    EXPECT_FALSE(node->isVisible());
    node->onExit();
}

TEST_F(ActionBindingsTest, WrappersHandBackTheirInnerActions)
{
    // The inner action must come back as the very same Lua value and under its own class, not that
    // of a base class.
    EXPECT_TRUE(boolean("local m = fw.MoveBy:create(1, {x = 1, y = 0})\n"
                        "local r = fw.Repeat:create(m, 2)\n"
                        "return r:getInnerAction() == m and tolua.type(r:getInnerAction()) == 'fw.MoveBy'"));
    // Three rounds of 0.5 s make 1.5 s.
    EXPECT_EQ(number("return fw.Repeat:create(fw.DelayTime:create(0.5), 3):getDuration()"), 1.5);
    EXPECT_TRUE(isNil("return fw.TargetedAction:new():getForcedTarget()"));
    EXPECT_EQ(text("return tolua.type(fw.RepeatForever:create(fw.RotateBy:create(1, 90)))"), "fw.RepeatForever");
    // A MoveBy has no amplitude, yet the getter can be called on it and gives 0.
    EXPECT_EQ(number("return fw.MoveBy:create(1, {x = 1, y = 0}):getAmplitudeRate()"), 0);
}

TEST_F(ActionBindingsTest, EasesWrapTheirActionAndKeepTheirParameters)
{
    EXPECT_TRUE(boolean("local m = fw.MoveBy:create(2, {x = 1, y = 0})\n"
                        "local e = fw.EaseSineOut:create(m)\n"
                        "return tolua.type(e) == 'fw.EaseSineOut' and e:getInnerAction() == m\n"
                        "    and e:getDuration() == 2"));
    // A nil action is not an argument error: create gives nil and, further down, initWithAction
    // gives false. An object of the wrong class does raise an error.
    EXPECT_TRUE(isNil("return fw.EaseSineOut:create(nil)"));
    EXPECT_TRUE(isNil("return fw.EaseSineOut:new():clone()")) << "nothing to copy";
    // EaseBounce serves only as a base class for scripts, so it has neither create nor new.
    EXPECT_TRUE(boolean("return fw.EaseBounce.create == nil and fw.EaseBounce.new == nil"));
    EXPECT_FALSE(boolean("return fw.EaseElasticIn:new():initWithAction(nil)"));
    EXPECT_EQ(number("return fw.EaseRateAction:create(fw.DelayTime:create(1), 2):getRate()"), 2);
    // The rate is kept in single precision and widened for Lua, where 0.3 reads back as
    // 0.30000001192092896. Comparing with the double 0.3 would fail, hence the cast from 0.3f.
    EXPECT_EQ(number("local e = fw.EaseIn:create(fw.DelayTime:create(1), 3) e:setRate(0.3) return e:getRate()"),
              static_cast<double>(0.3f));
    EXPECT_EQ(number("return fw.EaseElasticOut:create(fw.DelayTime:create(1)):getPeriod()"), static_cast<double>(0.3f));
    EXPECT_EQ(number("return fw.EaseElasticOut:create(fw.DelayTime:create(1), 0.45):getPeriod()"),
              static_cast<double>(0.45f));
    // The period is 0.3 when none is given, and the literal is that single-precision value written
    // out in full.
    EXPECT_TRUE(boolean("local e = fw.EaseElasticIn:new()\n"
                        "return e:initWithAction(fw.DelayTime:create(1)) and e:getPeriod() == 0.30000001192092896\n"
                        "    and e:setPeriod(2) == e and e:getPeriod() == 2"));

    Node* node = runningNode("node");
    run("local bezier = fw.EaseBezierAction:create(fw.MoveBy:create(1, {x = 100, y = 0}))\n"
        "bezier:setBezierParamer(0, 0.2, 0.8, 1)\n"
        "local seq = fw.Sequence:new()\n"
        "seq:init({fw.EaseExponentialIn:create(fw.MoveBy:create(1, {x = 1000, y = 0})), bezier})\n"
        "node:runAction(seq)");
    runOut(node);
    // The exponential ease ends at 0.999 of 1000, which is 999, and the bezier ease adds its full
    // 100, giving 1099. The tolerance covers the rounding of many small steps.
    EXPECT_NEAR(node->getPositionX(), 1099, 1e-2) << "the exponential in ends a thousandth short";
    node->onExit();
}

TEST_F(ActionBindingsTest, CamerasTweensAndAnimationsComeFromLua)
{
    // The eye does not start at z = 0 but at a tiny positive value, 2 to the power of -23. It is
    // written out in full because the comparison is exact.
    EXPECT_TRUE(boolean("local eye = fw.ActionCamera:new():getEye()\n"
                        "return eye.x == 0 and eye.y == 0 and eye.z == 1.1920928955078125e-07"));
    Node* node = runningNode("node");
    // Three numbers and a table must store the same eye. A table without z, as given to setCenter,
    // counts as z = 0.
    EXPECT_TRUE(boolean("local c = fw.ActionCamera:new()\n"
                        "node:runAction(c)\n"
                        "c:setEye(1, 2, 3)\n"
                        "local a = c:getEye()\n"
                        "c:setEye({x = 1, y = 2, z = 3})\n"
                        "local b = c:getEye()\n"
                        "c:setCenter({x = 4, y = 5})\n"
                        "return a.x == b.x and a.y == b.y and a.z == 3 and b.z == 3 and c:getCenter().z == 0"));
    EXPECT_TRUE(boolean("local o = fw.OrbitCamera:create(1, 1, 0, 0, 90, 0, 0)\n"
                        "return tolua.type(o) == 'fw.OrbitCamera' and o:getDuration() == 1"));
    // The tween is only created and never run, so the node needs no 'width' for it to act on.
    EXPECT_EQ(text("return tolua.type(fw.ActionTween:create(2, 'width', 100, 200))"), "fw.ActionTween");
    runOut(node);
    node->onExit();

    EXPECT_TRUE(boolean("local a = fw.Animation:create()\n"
                        "return a:getLoops() == 1 and a:getDelayPerUnit() == 0 and #a:getFrames() == 0"));
    // An empty frame list is accepted, and the values after it are the delay per unit and the
    // number of loops.
    EXPECT_TRUE(boolean("local a = fw.Animation:create({}, 0.5, 3)\n"
                        "local p = fw.Animate:create(a)\n"
                        "return a:getLoops() == 3 and p:getAnimation() == a and p:getCurrentFrameIndex() == 0"));
    EXPECT_TRUE(isNil("return fw.Animate:create(nil)"));
}

TEST_F(ActionBindingsTest, ActionsMadeByNewRunWithoutFailing)
{
    // Nothing initialised them: no duration, inner action, animation, target,
    // points or callback. Each runs on a node and is done within a step.
    const char* const classes[] = {
        "Sequence",
        "Repeat",
        "RepeatForever",
        "Spawn",
        "DelayTime",
        "Animate",
        "TargetedAction",
        "ActionFloat",
        "RotateTo",
        "RotateBy",
        "MoveBy",
        "MoveTo",
        "SkewTo",
        "SkewBy",
        "JumpBy",
        "JumpTo",
        "BezierBy",
        "BezierTo",
        "ScaleTo",
        "ScaleBy",
        "Blink",
        "FadeTo",
        "FadeIn",
        "FadeOut",
        "TintTo",
        "TintBy",
        "Show",
        "ToggleVisibility",
        "FlipX",
        "FlipY",
        "CallFunc",
        "ActionCamera",
        "OrbitCamera",
        "CardinalSplineTo",
        "CardinalSplineBy",
        "EaseSineIn",
        "EaseBounceOut",
        "EaseBackInOut",
        "EaseCubicActionOut",
        "EaseIn",
        "EaseInOut",
        "EaseElasticOut",
        "EaseBezierAction",
    };
    Node* node = runningNode("node");
    for (const char* name : classes) {
        SCOPED_TRACE(name);
        EXPECT_EQ(errorOf(std::string("node:runAction(fw.") + name + ":new())"), "");
        // A single step must be enough, as an action without a duration has nothing to wait for.
        Director::getInstance()->getActionManager()->update(0.1f);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0);
        // If one class fails to finish, its action is cleared here and does not spoil the count
        // for the next.
        node->stopAllActions();
    }
    // Wrappers around such actions, which take no time at all.
    const char* const wrapped[] = {
        "fw.Repeat:create(fw.MoveBy:new(), 3)",
        "fw.RepeatForever:create(fw.DelayTime:new())",
        "fw.Animate:create(fw.Animation:new())",
        "fw.Animate:create(fw.Animation:create())",
        "fw.TargetedAction:create(nil, fw.JumpBy:new())",
        "fw.TargetedAction:create(node, fw.CardinalSplineTo:new())",
        "fw.EaseSineOut:create(fw.MoveBy:new())",
        "fw.EaseElasticInOut:create(fw.EaseIn:new(), 0)",
        "(function() local s = fw.Sequence:new() s:initWithTwoActions(fw.FadeIn:new(), fw.Blink:new()) return s end)()",
        "(function() local s = fw.Spawn:new() s:initWithTwoActions(fw.Animate:new(), fw.OrbitCamera:new()) return s "
        "end)()",
    };
    // Only the absence of errors is checked. A RepeatForever may still be running when runOut()
    // reaches its limit, so what is left is stopped by hand before the next turn.
    for (const char* action : wrapped) {
        SCOPED_TRACE(action);
        EXPECT_EQ(errorOf(std::string("node:runAction(") + action + ")"), "");
        runOut(node);
        node->stopAllActions();
    }
    node->onExit();
}

TEST_F(ActionBindingsTest, InstantActionsDoTheirOneStep)
{
    Node* node = runningNode("node");
    // The missing y counts as 0.
    run("node:runAction(fw.Place:create({x = 5}))");
    runOut(node);
    EXPECT_TRUE(node->getPosition() == Vec2(5, 0));
    run("node:runAction(fw.Sequence:new():init({fw.RemoveSelf:new()}) and fw.Hide:create())");

    // RemoveSelf cleans the node up (stopping its other actions) unless told not to.
    for (const char* call : {"fw.RemoveSelf:create()", "fw.RemoveSelf:create(false)"}) {
        SCOPED_TRACE(call);
        // Both calls are plain character pointers, so one side is made a std::string to compare
        // the text and not the addresses.
        const bool cleanup = std::string(call) == "fw.RemoveSelf:create()";
        Node* child = Node::create();
        node->addChild(child);
        stack()->pushObject(child, "fw.Node");
        lua_setglobal(L(), "child");
        // The 10 s delay stands for the child's other actions: it is far from done after one step,
        // so only a cleanup can have ended it.
        run(std::string("child:runAction(fw.DelayTime:create(10)) child:runAction(") + call + ")");
        Director::getInstance()->getActionManager()->update(0.1f);
        EXPECT_EQ(child->getParent(), nullptr);
        // With cleanup nothing is left. Without it the delay still runs on the removed child, so
        // it is stopped by hand afterwards.
        EXPECT_EQ(child->getNumberOfRunningActions(), cleanup ? 0 : 1);
        child->stopAllActions();
    }

    // A CallFunc from new calls nothing; its selector target is counted.
    const unsigned int count = node->getReferenceCount();
    // Keeping the action in the global "call" lets the later snippets use the same object, since a
    // local would end with this one.
    EXPECT_TRUE(boolean("local c = fw.CallFunc:new()\n"
                        "call = c\n"
                        "return c:execute() == c and c:getTargetCallback() == nil"));
    EXPECT_TRUE(boolean("return call:setTargetCallback(node):getTargetCallback() == node"));
    // The action holds its target with one counted reference, which setTargetCallback(nil) must
    // give back.
    EXPECT_EQ(node->getReferenceCount(), count + 1);
    run("call:setTargetCallback(node)");
    EXPECT_EQ(node->getReferenceCount(), count + 1) << "the same target is not counted twice";
    run("call:setTargetCallback(nil)");
    EXPECT_EQ(node->getReferenceCount(), count);
    EXPECT_TRUE(isNil("return call:getTargetCallback()"));
    node->onExit();
}

TEST_F(ActionBindingsTest, SplinesHandOutTheirPointsAndRunAlongThem)
{
    EXPECT_TRUE(isNil("return fw.CardinalSplineTo:new():getPoints()"));
    // nil is accepted for the points and leaves the spline without any, while a Lua table is
    // refused.
    EXPECT_TRUE(boolean("local s = fw.CardinalSplineBy:new()\n"
                        "return s:initWithDuration(2, nil, 0.5) and s:getDuration() == 2 and s:getPoints() == nil"));

    // As the binding takes no table of points, the array is built natively and the finished
    // actions are handed to the script.
    PointArray* points = PointArray::create(3);
    points->addControlPoint(Vec2(0, 0));
    points->addControlPoint(Vec2(10, 0));
    points->addControlPoint(Vec2(10, 10));
    stack()->pushObject(CardinalSplineTo::create(1, points, 0), "fw.CardinalSplineTo");
    lua_setglobal(L(), "spline");
    stack()->pushObject(CatmullRomBy::create(1, points), "fw.CatmullRomBy");
    lua_setglobal(L(), "catmull");

    // The script changes one point in the first result and then asks again. Lua counts from 1, so
    // p[1] is the native point 0, which the check below reads.
    EXPECT_TRUE(boolean("local p = spline:getPoints()\n"
                        "p[1].x = 99\n"
                        "local q = spline:getPoints()\n"
                        "return #q == 3 and q[1].x == 0 and q[3].x == 10 and q[3].y == 10"));
    EXPECT_EQ(points->getControlPointAtIndex(0), Vec2(0, 0)) << "the script changed a copy";
    EXPECT_EQ(text("return tolua.type(catmull)"), "fw.CatmullRomBy");
    EXPECT_EQ(number("return #catmull:getPoints()"), 3);

    Node* node = runningNode("node");
    // The node exists but the spline has not been run on it, so the call must neither move it nor
    // fail.
    run("spline:updatePosition({x = 7, y = 7})");
    EXPECT_TRUE(node->getPosition() == Vec2::ZERO) << "an action that has not started has no target to move";
    run("node:runAction(spline)");
    runOut(node);
    // The run ends on the last control point.
    EXPECT_TRUE(node->getPosition() == Vec2(10, 10));

    // A Catmull-Rom action re-initialised without points keeps running, in place.
    EXPECT_TRUE(boolean("return catmull:initWithDuration(0.5, nil) and catmull:getPoints() == nil"));
    run("node:runAction(catmull)");
    runOut(node);
    // The node is still where the first spline left it, so an unchanged position shows that the
    // action without points moved nothing.
    EXPECT_TRUE(node->getPosition() == Vec2(10, 10));
    node->onExit();
}

TEST_F(ActionBindingsTest, ACameraWithoutTargetStoresItsVectors)
{
    // Unlike the camera that runs on a node in the test of cameras and tweens, this one is never
    // started, so the values can come only from the action itself.
    EXPECT_TRUE(boolean("local c = fw.ActionCamera:new()\n"
                        "local center, up = c:getCenter(), c:getUp()\n"
                        "c:setEye(1, 2, 3)\n"
                        "c:setUp({x = 1, y = 0, z = 0})\n"
                        "local eye = c:getEye()\n"
                        "return center.x == 0 and center.y == 0 and center.z == 0 and up.y == 1\n"
                        "    and eye.x == 1 and eye.y == 2 and eye.z == 3 and c:getUp().x == 1"));
}

TEST_F(ActionBindingsTest, FramesSetOnAnAnimationKeepItsTotalDelay)
{
    // The frame counts 2 delay units, but setFrames does not add them up: the total stays at the 0
    // that create() gave it.
    EXPECT_TRUE(boolean("local a = fw.Animation:create()\n"
                        "a:setFrames({fw.AnimationFrame:create(fw.SpriteFrame:new(), 2, {})})\n"
                        "return #a:getFrames() == 1 and a:getTotalDelayUnits() == 0"));
    // The same frame listed twice counts twice, so 2 + 2 = 4 units, and 4 units of 0.25 s last 1
    // s. The clone is a separate object with equal frames, delay and loops.
    EXPECT_TRUE(boolean("local f = fw.AnimationFrame:create(fw.SpriteFrame:new(), 2, {})\n"
                        "local a = fw.Animation:create({f, f}, 0.25)\n"
                        "local c = a:clone()\n"
                        "return a:getTotalDelayUnits() == 4 and a:getDuration() == 1 and c ~= a\n"
                        "    and #c:getFrames() == 2 and c:getDelayPerUnit() == 0.25 and c:getLoops() == 1"));
    EXPECT_TRUE(boolean("local a = fw.Animation:createWithSpriteFrames({fw.SpriteFrame:new()})\n"
                        "return a:getDelayPerUnit() == 0 and a:getLoops() == 1 and #a:getFrames() == 1"));
}

TEST_F(ActionBindingsTest, AManagerFindsCountsAndRemovesActionsByTagAndFlags)
{
    Node* node = runningNode("node");
    // The argument order differs between methods: counting by tag takes the node first, while
    // finding and removing by tag take the tag first.
    const struct {
        const char* call;
        std::string error;
    } refused[] = {
        {"fw.ActionManager:new():getNumberOfRunningActionsInTargetByTag(5, node)",
         "invalid arguments in function 'lua_fw_ActionManager_getNumberOfRunningActionsInTargetByTag'"},
        {"fw.ActionManager:new():resumeTargets(5)",
         "invalid arguments in function 'lua_fw_ActionManager_resumeTargets'"},
        {"fw.ActionManager:new():addAction(fw.DelayTime:create(1), node)",
         wrongCountText("fw.ActionManager:addAction", 2, 3, " \n")},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.call);
        const std::string error = errorOf(c.call);
        EXPECT_TRUE(endsWith(error, c.error)) << error;
    }

    // Three actions sit on the node: tag 5 with flags 1, tag 6 with flags 2, and a second one with
    // tag 5 and no flags set. The order in which pairs visits the table does not matter, as every
    // lookup goes by tag or flags.
    run("m = fw.ActionManager:new()\n"
        "for tag, flags in pairs({[5] = 1, [6] = 2}) do\n"
        "    local a = fw.DelayTime:create(10) a:setTag(tag) a:setFlags(flags) m:addAction(a, node, false)\n"
        "end\n"
        "local extra = fw.DelayTime:create(10) extra:setTag(5) m:addAction(extra, node, false)");
    EXPECT_EQ(number("return m:getNumberOfRunningActionsInTarget(node)"), 3);
    EXPECT_EQ(number("return m:getNumberOfRunningActionsInTargetByTag(node, 5)"), 2);
    // A node the manager has never seen and nil are both answered with 0, not with an error.
    EXPECT_EQ(number("return m:getNumberOfRunningActionsInTarget(fw.Node:create())"), 0);
    EXPECT_EQ(number("return m:getNumberOfRunningActionsInTarget(nil)"), 0);
    EXPECT_TRUE(isNil("return m:getActionByTag(7, node)"));
    EXPECT_TRUE(isNil("return m:getActionByTag(5, nil)"));
    EXPECT_EQ(number("return m:getActionByTag(6, node):getFlags()"), 2);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0) << "the director's manager holds none of them";

    // Each row works on what the one before it left. Flags of 0 match nothing and a nil target is
    // ignored, so 3 stay. Flags 2 take the action with tag 6, leaving 2. removeActionByTag takes
    // just one of the two with tag 5, leaving 1. An untagged action is then added and the other
    // tag 5 goes, leaving 1. That last action is found under -1, the tag of an action that was
    // given none.
    const struct {
        const char* call;
        int left;
    } removals[] = {
        {"m:removeActionsByFlags(0, node)", 3},
        {"m:removeActionByTag(5, nil)", 3},
        {"m:removeActionsByFlags(2, node)", 2},
        {"m:removeActionByTag(5, node)", 1},
        {"m:addAction(fw.DelayTime:create(1), node, false) m:removeAllActionsByTag(5, node)", 1},
        {"m:removeAction(m:getActionByTag(-1, node))", 0},
    };
    for (const auto& c : removals) {
        SCOPED_TRACE(c.call);
        run(c.call);
        EXPECT_EQ(number("return m:getNumberOfRunningActionsInTarget(node)"), c.left);
    }
    node->onExit();
}

TEST_F(ActionBindingsTest, AManagerPausesAndResumesItsTargets)
{
    // An interval action's first step only starts its clock: each manager
    // step of 0 below lets the next step of 0.5 move by half the distance.
    Node* a = runningNode("a");
    Node* b = runningNode("b");
    // The step of 0 starts the clock of both moves before b is paused, so b needs no such step
    // when it resumes later.
    run("m = fw.ActionManager:new()\n"
        "m:addAction(fw.MoveBy:create(1, {x = 10, y = 0}), a, false)\n"
        "m:addAction(fw.MoveBy:create(1, {x = 10, y = 0}), b, false)\n"
        "m:update(0)\n"
        "m:pauseTarget(b)");
    // Only the targets it paused come back, and resuming them restores the
    // running set as it was.
    EXPECT_TRUE(boolean("paused = m:pauseAllRunningActions() return #paused == 1 and paused[1] == a"));
    // A second call finds nothing running and gives an empty list, so a script that resumed from
    // that list would wake nobody.
    EXPECT_TRUE(boolean("return #m:pauseAllRunningActions() == 0"));
    // An empty list is allowed and resumes nothing. After half a second a has gone 10 * 0.5 = 5,
    // while b, paused separately, has not moved.
    run("m:resumeTargets({}) m:resumeTargets(paused) m:update(0.5)");
    EXPECT_FLOAT_EQ(a->getPositionX(), 5);
    EXPECT_FLOAT_EQ(b->getPositionX(), 0);
    run("m:resumeTarget(b) m:update(0.25)");
    // b's clock was already running, so the quarter second moves it 10 * 0.25 = 2.5.
    EXPECT_FLOAT_EQ(b->getPositionX(), 2.5f);

    // The paused flag counts for a target new to the manager only.
    Node* c = runningNode("c");
    // c is new to the manager and starts paused. a is known and running, so the flag given with
    // its second move has no effect.
    run("m:addAction(fw.MoveBy:create(1, {x = 10, y = 0}), c, true)\n"
        "m:addAction(fw.MoveBy:create(1, {x = 0, y = 10}), a, true)\n"
        "m:update(0) m:update(0.5)");
    // A paused action still counts as one on its target.
    EXPECT_EQ(number("return m:getNumberOfRunningActionsInTarget(c)"), 1);
    EXPECT_FLOAT_EQ(c->getPositionX(), 0);
    EXPECT_FLOAT_EQ(a->getPositionY(), 5);
    // c's move was never stepped while paused, so it needs its own step of 0 before half a second
    // can take it to 5.
    run("m:resumeTarget(c) m:update(0) m:update(0.5)");
    EXPECT_FLOAT_EQ(c->getPositionX(), 5);
    run("m:removeAllActionsFromTarget(a) m:removeAllActions()");
    // b and c are cleared by removeAllActions, whether or not a target's move was finished.
    EXPECT_EQ(number("return m:getNumberOfRunningActionsInTarget(b) + m:getNumberOfRunningActionsInTarget(c)"), 0);
    a->onExit();
    b->onExit();
    c->onExit();
}

TEST_F(ActionBindingsTest, AManagerSteppedFromOneOfItsOwnActionsKeepsGoing)
{
    Node* node = runningNode("node");
    run("m = fw.ActionManager:new()");
    // A callback that steps the same manager again and empties it, from
    // inside that manager's step.
    auto* reenter = CallFunc::create([this] {
        // The callback runs while an outer Lua call is still inside m:update. Restoring the stack
        // top drops anything the inner snippet left there, such as an error message, before that
        // call goes on.
        const int top = lua_gettop(L());
        EXPECT_EQ(luaL_dostring(L(), "m:update(0.1) m:removeAllActions()"), 0);
        lua_settop(L(), top);
    });
    stack()->pushObject(reenter, "fw.CallFunc");
    lua_setglobal(L(), "reenter");
    // The third action sits on a second node, so the manager has two targets when the callback
    // empties it. The second update shows that it can still be stepped afterwards.
    run("m:addAction(fw.MoveBy:create(1, {x = 10, y = 0}), node, false)\n"
        "m:addAction(reenter, node, false)\n"
        "m:addAction(fw.MoveBy:create(1, {x = 0, y = 10}), fw.Node:create(), false)\n"
        "m:update(0.1) m:update(0.1)");
    EXPECT_EQ(number("return m:getNumberOfRunningActionsInTarget(node)"), 0);
    node->onExit();
}

TEST_F(ActionBindingsTest, DrawNodesComeWithALineWidthAndReturnThemselves)
{
    // Without an argument the line width is 2, and both create and new accept another one.
    EXPECT_EQ(number("return fw.DrawNode:create():getLineWidth()"), 2);
    EXPECT_EQ(number("return fw.DrawNode:create(4):getLineWidth()"), 4);
    EXPECT_EQ(number("return fw.DrawNode:new(3):getLineWidth()"), 3);
    // Drawing calls return the node itself, so a script can chain them.
    EXPECT_TRUE(boolean("local d = fw.DrawNode:create()\n"
                        "return d:drawDot({x = 1, y = 1}, 2, {r = 1, g = 0, b = 0, a = 1}) == d"));
    EXPECT_TRUE(boolean("local b = fw.DrawNode:create():getBlendFunc() return b.src == 1 and b.dst == 771"));
    EXPECT_TRUE(boolean("return fw.RemoveSelf:create() ~= nil and fw.RemoveSelf:create(false) ~= nil"));
}

} // namespace
} // namespace fw::test
