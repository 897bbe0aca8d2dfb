// fw.Node as scripts see it: the tree and its overloads, the callbacks a
// script cannot install, transforms, colour and opacity, and the null objects
// the bindings refuse.
#include <string>

#include "2d/Node.h"
#include "2d/actions/ActionInterval.h"
#include "2d/core/Director.h"
#include "BindingTestSupport.h"
#include "DirectorFixture.h"
#include "base/AutoreleasePool.h"
#include "base/Touch.h"

namespace fw::test {
namespace {

// A class that no registration declares: pushed nowhere, skipped by getChildren.
class UnboundNode : public Node {
public:
    UnboundNode() = default;
};

// Runs for a long time, so that only a cleanup stops it.
class HoldAction : public ActionInterval {
public:
    // The new action's one reference goes to the autorelease pool, so the caller owns nothing and
    // whoever runs the action must retain it.
    static HoldAction* create()
    {
        auto* action = new HoldAction();
        action->initWithDuration(100.0f);
        action->autorelease();
        return action;
    }
};

// Adds to the binding fixture a way to hold the same node as a native pointer and as a script
// global.
class NodeBindingsTest : public BindingTest {
protected:
    // A native node as the script global `name`.
    Node* global(const char* name, Node* node = Node::create())
    {
        // The push leaves one value on the Lua stack and lua_setglobal pops it, so the stack ends
        // level. The default argument is evaluated afresh in each call that omits it, giving a new
        // node each time. The returned pointer is borrowed.
        stack()->pushObject(node, "fw.Node");
        lua_setglobal(L(), name);
        return node;
    }
};

TEST_F(NodeBindingsTest, AddChildPicksItsFormByCountThenByTheThirdArgument)
{
    // A third argument that Lua can read as a number is a tag, so '5' sets tag 5 and leaves the
    // name empty. Only 'abc', which is no number, becomes the name, and then the tag keeps its
    // default of -1.
    const struct {
        const char* call;
        const char* expected; // "zorder/tag/name"
    } cases[] = {
        {"parent:addChild(c)", "0/-1/"},
        {"parent:addChild(c, 1)", "1/-1/"},
        {"parent:addChild(c, 1, 5)", "1/5/"},
        {"parent:addChild(c, 1, '5')", "1/5/"},
        {"parent:addChild(c, 1, 'abc')", "1/-1/abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // Each case starts with a new pair, so the child has no parent yet and the count of 1
        // below holds.
        let("parent", "fw.Node:create()");
        let("c", "fw.Node:create()");
        EXPECT_TRUE(boolean(std::string("return ") + c.call + " == parent"));
        EXPECT_TRUE(boolean("return c:getParent() == parent and parent:getChildrenCount() == 1"));
        EXPECT_EQ(text("return c:getLocalZOrder() .. '/' .. c:getTag() .. '/' .. c:getName()"), c.expected);
    }
    let("parent", "fw.Node:create()");
    // The count error names 3, the longest form, whichever shorter forms exist.
    EXPECT_TRUE(endsWith(errorOf("parent:addChild()"), wrongCountText("fw.Node:addChild", 0, 3, " \n")));
    EXPECT_TRUE(endsWith(errorOf("parent:addChild(parent, 1, 2, 3)"), wrongCountText("fw.Node:addChild", 4, 3, " \n")));
}

TEST_F(NodeBindingsTest, RemovalCleansUpUnlessTold)
{
    Node* parent = global("parent");
    Node* kept = global("kept");
    Node* cleaned = global("cleaned");
    // Both children get a running action before removal, because the number of actions left
    // afterwards is what tells a cleanup from none.
    for (Node* child : {kept, cleaned}) {
        parent->addChild(child);
        child->runAction(HoldAction::create());
        child->retain(); // outlives its removal
    }
    // Passing false keeps the action running; leaving the argument out cleans up. So kept still
    // has 1 action and cleaned has 0.
    EXPECT_TRUE(boolean("return parent:removeChild(kept, false) == parent"));
    EXPECT_TRUE(boolean("return parent:removeChild(cleaned) == parent"));
    EXPECT_EQ(parent->getChildrenCount(), 0);
    EXPECT_EQ(kept->getNumberOfRunningActions(), 1);
    EXPECT_EQ(cleaned->getNumberOfRunningActions(), 0);
    // Its action still holds it through the action manager.
    kept->stopAllActions();
    kept->release();
    cleaned->release();

    // One argument is an accepted count here, but a string fits no overload, and a failed trial
    // ends in the count error. removeChild below reports the bad argument itself instead.
    EXPECT_TRUE(
        endsWith(errorOf("parent:removeAllChildren('s')"), wrongCountText("fw.Node:removeAllChildren", 1, 0, " \n")));
    EXPECT_TRUE(
        endsWith(errorOf("parent:removeChild(parent, 1)"), "invalid arguments in function 'lua_fw_Node_removeChild'"));

    // One child passes through four ways of removal in turn, so each addChild relies on the
    // removal before it having worked.
    let("c", "fw.Node:create()");
    EXPECT_EQ(errorOf("parent:addChild(c, 0, 7) parent:removeChildByTag(7)"), "");
    EXPECT_EQ(errorOf("parent:addChild(c, 0, 'x') parent:removeChildByName('x', true)"), "");
    EXPECT_EQ(errorOf("parent:addChild(c) c:removeFromParent(false)"), "");
    EXPECT_EQ(errorOf("parent:addChild(c) parent:removeAllChildren(true)"), "");
    EXPECT_EQ(parent->getChildrenCount(), 0);
}

TEST_F(NodeBindingsTest, GetChildrenSkipsUnregisteredClassesWithoutGaps)
{
    Node* parent = global("parent");
    Node* first = Node::create();
    first->setName("first");
    Node* last = Node::create();
    last->setName("last");
    parent->addChild(first);
    // The unregistered node sits between two ordinary ones, so a skip that left a hole would show
    // at index 2. Once the parent holds it, the release below gives up the reference from new.
    auto* unbound = new UnboundNode();
    parent->addChild(unbound);
    unbound->release();
    parent->addChild(last);
    EXPECT_EQ(number("return #parent:getChildren()"), 2);
    // The native count still includes the skipped node: 3 children, but 2 in the table.
    EXPECT_EQ(number("return parent:getChildrenCount()"), 3);
    EXPECT_EQ(text("local c = parent:getChildren() return c[1]:getName() .. ',' .. c[2]:getName()"), "first,last");
    // A node without children gives an empty table, not nil; next would raise an error on nil.
    EXPECT_TRUE(boolean("return next(fw.Node:create():getChildren()) == nil"));
}

TEST_F(NodeBindingsTest, CallbackSettersClearAndNeverCallTheScript)
{
    Node* node = global("node");
    int nativeCalls = 0;
    // Native callbacks are installed first, so that a count of 0 at the end proves the script
    // setters removed them.
    node->setOnEnterCallback([&] { ++nativeCalls; });
    node->setOnExitCallback([&] { ++nativeCalls; });
    EXPECT_TRUE(boolean("called = false; return node:setOnExitCallback(function() called = true end) == node"));
    // The setters accept a value of any of the kinds tried here, a function, a number, nil or a
    // table, and raise no error.
    EXPECT_EQ(errorOf("node:setOnEnterCallback(42)"), "");
    EXPECT_EQ(errorOf("node:setonEnterTransitionDidFinishCallback(nil)"), "");
    EXPECT_EQ(errorOf("node:setonExitTransitionDidStartCallback({})"), "");
    node->onEnter();
    node->onExit();
    // Neither side hears the events: the native callbacks are gone and the script function was not
    // installed in their place.
    EXPECT_EQ(nativeCalls, 0);
    EXPECT_FALSE(boolean("return called"));
    // The argument's value is ignored, but its presence is still required.
    EXPECT_TRUE(
        endsWith(errorOf("node:setOnExitCallback()"), wrongCountText("fw.Node:setOnExitCallback", 0, 1, " \n")));
}

TEST_F(NodeBindingsTest, PositionAndScaleTakeEitherForm)
{
    let("a", "fw.Node:create()");
    let("b", "fw.Node:create()");
    EXPECT_TRUE(boolean("a:setPosition(10, 20) b:setPosition({x = 10, y = 20}) "
                        "return a:getPositionX() == b:getPositionX() and a:getPositionY() == b:getPositionY() "
                        "and a:getPositionY() == 20"));
    // One number is a valid count but not a position table, so the overloads fail and the text
    // reads 1 passed, 1 expected. Two strings fail in the same way, with 2 passed.
    EXPECT_TRUE(endsWith(errorOf("a:setPosition(10)"), wrongCountText("fw.Node:setPosition", 1, 1, " \n")));
    EXPECT_TRUE(endsWith(errorOf("a:setPosition('x', 'y')"), wrongCountText("fw.Node:setPosition", 2, 1, " \n")));
    // The missing y becomes 0 instead of keeping the 20 set above.
    EXPECT_TRUE(boolean("a:setPosition({x = 10}) return a:getPositionX() == 10 and a:getPositionY() == 0"));
    EXPECT_TRUE(boolean("a:setScale(2) return a:getScaleX() == 2 and a:getScaleY() == 2"));
    EXPECT_TRUE(boolean("a:setScale(2, 3) return a:getScaleX() == 2 and a:getScaleY() == 3"));
    EXPECT_TRUE(boolean("local p = a:getPosition3D() return p.x == 10 and p.z == 0"));
}

TEST_F(NodeBindingsTest, OpacityKeepsTheLowByteAndColourRoundTrips)
{
    let("node", "fw.Node:create()");
    // The stored value is the given one modulo 256: 300 - 256 = 44, -1 wraps to 255, and 256
    // becomes 0. Nothing is clamped.
    const struct {
        const char* given;
        double stored;
    } cases[] = {{"300", 44}, {"-1", 255}, {"256", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(number(std::string("node:setOpacity(") + c.given + ") return node:getOpacity()"), c.stored);
    }
    EXPECT_TRUE(boolean("node:setColor({r = 1, g = 2, b = 3}) local c = node:getColor() "
                        "return c.r == 1 and c.g == 2 and c.b == 3"));
    EXPECT_TRUE(endsWith(errorOf("node:setColor(5)"), "invalid arguments in function 'lua_fw_Node_setColor'"));
    EXPECT_TRUE(isNil("return node:getGLProgram()"));
}

TEST_F(NodeBindingsTest, TransformsAreSixteenNumbersOrSixFields)
{
    let("node", "fw.Node:create()");
    // A matrix table needs all 16 numbers; three are refused, not padded.
    EXPECT_TRUE(endsWith(errorOf("node:setNodeToParentTransform({1, 0, 0})"),
                         "invalid arguments in function 'lua_fw_Node_setNodeToParentTransform'"));
    // The matrix is laid out by columns and Lua counts from 1, so the translation x and y are
    // elements 13 and 14.
    EXPECT_TRUE(boolean("node:setPosition(5, 6) local m = node:getNodeToParentTransform() "
                        "return #m == 16 and m[13] == 5 and m[14] == 6"));
    // A nil ancestor is accepted and gives the same translation as the call without arguments.
    EXPECT_TRUE(boolean("local m = node:getNodeToParentTransform(nil) return #m == 16 and m[13] == 5"));
    EXPECT_TRUE(boolean("local t = node:getNodeToParentAffineTransform() return t.a == 1 and t.tx == 5 and t.ty == 6"));
    EXPECT_TRUE(boolean("local m = {2,0,0,0, 0,2,0,0, 0,0,1,0, 7,8,0,1} node:setNodeToParentTransform(m) "
                        "local back = node:getNodeToParentTransform() return back[1] == 2 and back[13] == 7"));
    // This uses the matrix set just above, with scale 2 and translation (7, 8): 2 * 1 + 7 = 9 and
    // 2 * 1 + 8 = 10.
    EXPECT_TRUE(boolean("local p = node:convertToWorldSpace({x = 1, y = 1}) return p.x == 9 and p.y == 10"));
}

TEST_F(NodeBindingsTest, NullObjectsTheNodeWouldUseAreRefused)
{
    Node* node = global("node");
    // Kept so that the end of the loop can show that the refused setScheduler(nil) left the node's
    // scheduler in place.
    Scheduler* scheduler = node->getScheduler();
    const struct {
        const char* call;
        const char* binding;
    } cases[] = {
        {"node:convertTouchToNodeSpace(nil)", "lua_fw_Node_convertTouchToNodeSpace"},
        {"node:convertTouchToNodeSpaceAR(nil)", "lua_fw_Node_convertTouchToNodeSpaceAR"},
        {"node:setScheduler(nil)", "lua_fw_Node_setScheduler"},
        {"node:setActionManager(nil)", "lua_fw_Node_setActionManager"},
        {"node:setEventDispatcher(nil)", "lua_fw_Node_setEventDispatcher"},
        {"node:runAction(nil)", "lua_fw_Node_runAction"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_TRUE(endsWith(errorOf(c.call), std::string("invalid arguments in function '") + c.binding + "'"));
    }
    EXPECT_EQ(node->getScheduler(), scheduler);
    // The overloads refuse a null renderer as a failed trial; without
    // arguments they use the director's.
    EXPECT_TRUE(endsWith(errorOf("node:visit(nil, node:getNodeToWorldTransform(), 0)"),
                         wrongCountText("fw.Node:visit", 3, 3, " \n")));
    EXPECT_TRUE(endsWith(errorOf("node:draw(nil, node:getNodeToWorldTransform(), 0)"),
                         wrongCountText("fw.Node:draw", 3, 3, " \n")));
    // A touch converts when given.
    stack()->pushObject(new Touch(), "fw.Touch");
    lua_setglobal(L(), "touch");
    // The release gives back the reference that new created, so the touch global must not be used
    // after this line.
    EXPECT_EQ(errorOf("node:convertTouchToNodeSpace(touch) touch:release()"), "");
}

TEST_F(NodeBindingsTest, NewRunsNoInitAndCreateDoes)
{
    // Both are autoreleased; only create has run init.
    EXPECT_EQ(text("return tolua.type(fw.Node:new())"), "fw.Node");
    EXPECT_EQ(text("return tolua.type(fw.Node:create())"), "fw.Node");
    // The script global holds no reference of its own; the autorelease pool has the only one.
    let("bare", "fw.Node:new()");
    EXPECT_TRUE(boolean("return bare:init()"));
    // Clearing the pool destroys the node while the global still names it. The next call must then
    // fail on its self check instead of reaching freed memory.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_TRUE(endsWith(errorOf("bare:getTag()"), "invalid 'self' in function 'lua_fw_Node_getTag'"));
}

} // namespace
} // namespace fw::test
