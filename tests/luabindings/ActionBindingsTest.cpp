// The action and draw-node classes as scripts see them: which form a call
// picks, the texts of refused calls, and actions made in Lua running on nodes.
#include <string>

#include "2d/ActionManager.h"
#include "2d/Director.h"
#include "2d/Node.h"
#include "BindingTestSupport.h"
#include "base/AutoreleasePool.h"

namespace fw::test {
namespace {

class ActionBindingsTest : public BindingTest {
protected:
    void TearDown() override
    {
        BindingTest::TearDown();
        PoolManager::getInstance()->getCurrentPool()->clear();
        Director* director = Director::getInstance();
        director->end();
        director->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // A running native node as the script global `name`.
    Node* runningNode(const char* name)
    {
        Node* node = Node::create();
        node->onEnter();
        stack()->pushObject(node, "fw.Node");
        lua_setglobal(L(), name);
        return node;
    }
    // Steps every action until none is left on the node (at most 100 frames).
    static void runOut(Node* node)
    {
        for (int frame = 0; frame < 100 && node->getNumberOfRunningActions() > 0; ++frame) {
            Director::getInstance()->getActionManager()->update(0.1f);
        }
    }
};

TEST_F(ActionBindingsTest, RefusedCallsRaiseTheirTexts)
{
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
        {"fw.DrawNode:create():drawRect({}, {})", wrongCountText("fw.DrawNode:drawRect", 2, 5, " \n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string error = errorOf(c.call);
        EXPECT_TRUE(endsWith(error, c.error)) << error;
    }
}

TEST_F(ActionBindingsTest, ActionsMadeInLuaRunOnNodes)
{
    Node* node = runningNode("node");
    node->setPositionZ(7);
    run("seq = fw.Sequence:new()\n"
        "ok = seq:init({fw.MoveBy:create(1, {x = 10, y = 20}), fw.FadeTo:create(1, 300)})\n"
        "node:runAction(seq)");
    EXPECT_TRUE(boolean("return ok"));
    runOut(node);
    EXPECT_TRUE(node->getPosition3D() == Vec3(10, 20, 7)) << "the table chose the move with a z of 0";
    EXPECT_EQ(node->getOpacity(), 44) << "300 reaches the action as its low byte";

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

    run("node:runAction(fw.Sequence:new():init({fw.Hide:create()}) and fw.Hide:create())");
    runOut(node);
    EXPECT_FALSE(node->isVisible());
    node->onExit();
}

TEST_F(ActionBindingsTest, WrappersHandBackTheirInnerActions)
{
    EXPECT_TRUE(boolean("local m = fw.MoveBy:create(1, {x = 1, y = 0})\n"
                        "local r = fw.Repeat:create(m, 2)\n"
                        "return r:getInnerAction() == m and tolua.type(r:getInnerAction()) == 'fw.MoveBy'"));
    EXPECT_EQ(number("return fw.Repeat:create(fw.DelayTime:create(0.5), 3):getDuration()"), 1.5);
    EXPECT_TRUE(isNil("return fw.TargetedAction:new():getForcedTarget()"));
    EXPECT_EQ(text("return tolua.type(fw.RepeatForever:create(fw.RotateBy:create(1, 90)))"), "fw.RepeatForever");
    EXPECT_EQ(number("return fw.MoveBy:create(1, {x = 1, y = 0}):getAmplitudeRate()"), 0);
}

TEST_F(ActionBindingsTest, DrawNodesComeWithALineWidthAndReturnThemselves)
{
    EXPECT_EQ(number("return fw.DrawNode:create():getLineWidth()"), 2);
    EXPECT_EQ(number("return fw.DrawNode:create(4):getLineWidth()"), 4);
    EXPECT_EQ(number("return fw.DrawNode:new(3):getLineWidth()"), 3);
    EXPECT_TRUE(boolean("local d = fw.DrawNode:create()\n"
                        "return d:drawDot({x = 1, y = 1}, 2, {r = 1, g = 0, b = 0, a = 1}) == d"));
    EXPECT_TRUE(boolean("local b = fw.DrawNode:create():getBlendFunc() return b.src == 1 and b.dst == 771"));
    EXPECT_TRUE(boolean("return fw.RemoveSelf:create() ~= nil and fw.RemoveSelf:create(false) ~= nil"));
}

} // namespace
} // namespace fw::test
