// The studio's actions: tracking a point or a node, following a node mapped
// through its parents, and a Bezier curve that faces along its path; and
// their Lua module "zq".
#include <gtest/gtest.h>

#include <cmath>

#include "2d/Node.h"
#include "LuaScriptTest.h"
#include "base/AutoreleasePool.h"
#include "zqextension/BezierAction.h"
#include "zqextension/TrackAction.h"
#include "zqextension/TrackAction2.h"
#include "zqextension/lua_zqextension.h"

namespace {

using fw::Node;
using fw::Vec3;

// Compares all three axes with a small tolerance, so a change of z counts as much as one in the
// plane.
void expectAt(const Node* node, const Vec3& where)
{
    const Vec3 at = node->getPosition3D();
    EXPECT_NEAR(at.x, where.x, 1e-4);
    EXPECT_NEAR(at.y, where.y, 1e-4);
    EXPECT_NEAR(at.z, where.z, 1e-4);
}

class StudioActionsTest : public ::testing::Test {
protected:
    // Nodes and actions come from create() and belong to the autorelease pool. Clearing it ends
    // them with each test, so no pointer to them may be kept beyond this call.
    void TearDown() override { fw::PoolManager::getInstance()->getCurrentPool()->clear(); }

    // The fixture doesn't retain it; the pool keeps it alive until TearDown. Each test gets a new
    // one at the origin.
    Node* target = Node::create();
};

TEST_F(StudioActionsTest, TrackingAPointCoversTheFractionThatIsLeft)
{
    auto* action = TrackAction::create(1.0f, Vec3(100, 200, 40));
    action->startWithTarget(target);
    action->update(0.5f);
    expectAt(target, Vec3(50, 100, 20));
    action->update(0.5f);
    // The fraction applies to the distance left from where the target is now, not from the start:
    // 50 + (100 - 50) * 0.5 = 75. Repeating a time therefore moves the target again, while 1.0
    // lands on the point from anywhere.
    expectAt(target, Vec3(75, 150, 30));
    action->update(1.0f);
    expectAt(target, Vec3(100, 200, 40));
}

TEST_F(StudioActionsTest, TrackingSortsByHeightTruncatingTowardZero)
{
    const struct {
        float y;
        int z;
    } cases[] = {{100.4f, -99}, {-0.5f, 1}, {0.5f, 0}, {1.0f, 0}, {-10.0f, 11}};
    // The orders fit 1 - y cut toward zero. 100.4 gives -99.4 and so -99, where rounding down
    // would give -100; -0.5 gives 1.5 and so 1. The target is shared by the cases, which does no
    // harm as an update to 1.0 doesn't depend on where it stood.
    for (const auto& c : cases) {
        auto* action = TrackAction::create(1.0f, Vec3(0, c.y, 0));
        action->startWithTarget(target);
        action->update(1.0f);
        EXPECT_EQ(target->getLocalZOrder(), c.z) << c.y;
    }
}

TEST_F(StudioActionsTest, TrackingANodeLandsWhereTheNodeIsAtTheEnd)
{
    Node* quarry = Node::create();
    quarry->setPosition3D(Vec3(10, 10, 0));
    auto* action = TrackAction::create2(1.0f, quarry);
    action->startWithTarget(target);
    action->update(0.5f);
    expectAt(target, Vec3(5, 5, 0));
    // The quarry moves between two updates. Landing on the new place shows that its position is
    // read at each update and not stored at the start.
    quarry->setPosition3D(Vec3(-20, 40, 6));
    action->update(1.0f);
    expectAt(target, Vec3(-20, 40, 6));

    // A copy tracks the same node.
    auto* copy = action->clone();
    Node* other = Node::create();
    // A different target, so the copy has to reach the quarry by itself and can't profit from
    // where the first action left its node.
    copy->startWithTarget(other);
    copy->update(1.0f);
    expectAt(other, Vec3(-20, 40, 6));
}

TEST_F(StudioActionsTest, FollowingMapsTheNodeThroughItsParentsAndKeepsZ)
{
    Node* grandparent = Node::create();
    Node* parent = Node::create();
    Node* quarry = Node::create();
    grandparent->addChild(parent);
    parent->addChild(quarry);
    grandparent->setPosition(10, 20);
    parent->setPosition(500, 500); // the parent's own place does not count
    parent->setScaleX(2);
    parent->setScaleY(3);
    quarry->setPosition3D(Vec3(5, 6, 70));
    target->setPosition3D(Vec3(0, 0, 7));

    // Traced: the quarry's (5, 6) times the parent's scale (2, 3) is (10, 18), and adding the
    // grandparent's (10, 20) gives (20, 38). The target keeps its own z of 7 and doesn't take the
    // quarry's 70.
    auto* action = TrackAction2::create(1.0f, quarry);
    action->startWithTarget(target);
    // The same place at every time, 0.0 included: this action puts the target there at once and
    // doesn't ease toward it.
    for (float t : {0.0f, 0.3f, 1.0f}) {
        action->update(t);
        expectAt(target, Vec3(20, 38, 7));
    }
    quarry->setPosition(1, 1);
    action->update(0.5f);
    // The same sum for the quarry's new place: (1 * 2 + 10, 1 * 3 + 20).
    expectAt(target, Vec3(12, 23, 7));
    // Unlike TrackAction, following doesn't sort the target by its height.
    EXPECT_EQ(target->getLocalZOrder(), 0);
}

TEST_F(StudioActionsTest, FollowingANodeOutOfItsTreeLeavesTheTargetAlone)
{
    Node* parent = Node::create();
    Node* quarry = Node::create();
    parent->addChild(quarry); // a parent but no grandparent
    target->setPosition3D(Vec3(3, 4, 5));
    // The mapping uses both the parent's scale and the grandparent's position. The first node
    // lacks a grandparent and the second has no parent either, and in both cases the update must
    // do nothing.
    for (Node* followed : {quarry, Node::create()}) {
        auto* action = TrackAction2::create(1.0f, followed);
        action->startWithTarget(target);
        action->update(1.0f);
        expectAt(target, Vec3(3, 4, 5));
    }
}

TEST_F(StudioActionsTest, HoldingAPointKeepsTheTargetsZ)
{
    target->setPosition3D(Vec3(0, 0, 9));
    auto* action = TrackAction2::create2(1.0f, Vec3(4, 5, 6));
    action->startWithTarget(target);
    // Time 0 is enough to reach the point, so it is held from the first update on. Only x and y
    // are taken; the point's z of 6 is not.
    action->update(0.0f);
    expectAt(target, Vec3(4, 5, 9));
}

TEST_F(StudioActionsTest, TrackingHasNoReverse)
{
    // Both classes answer with null, so a caller has to test the result before using it.
    EXPECT_EQ(TrackAction::create(1.0f, Vec3())->reverse(), nullptr);
    EXPECT_EQ(TrackAction2::create(1.0f, target)->reverse(), nullptr);
}

TEST_F(StudioActionsTest, TheCurveFacesAlongItsPath)
{
    // Zero faces up and angles grow clockwise, so right is 90. Straight down is expected as -180:
    // the numbers are compared and not the directions, so an equivalent 180 would fail.
    const struct {
        Vec3 toward;
        float rotation;
    } cases[] = {
        {Vec3(1, 0, 0), 90.0f},    {Vec3(-1, 0, 0), -90.0f}, {Vec3(0, 1, 0), 0.0f},
        {Vec3(0, -1, 0), -180.0f}, {Vec3(1, 0, 5), 90.0f}, // z does not enter the heading
    };
    for (const auto& c : cases) {
        Node* node = Node::create();
        node->setPosition3D(Vec3(7, 8, 0));
        const Vec3 start = node->getPosition3D();
        // The arguments are the end, the two control points and the duration, in absolute
        // coordinates, hence the start that isn't the origin. Controls at one and two thirds make
        // the path a straight line at even speed, which puts the halfway point at 0.375 * 10 +
        // 0.375 * 20 + 0.125 * 30 = 15.
        auto* action = BezierAction::create(start + c.toward * 30, start + c.toward * 10, start + c.toward * 20, 1.0f);
        action->startWithTarget(node);
        action->update(0.5f);
        expectAt(node, start + c.toward * 15);
        EXPECT_NEAR(node->getRotation(), c.rotation, 1e-3) << c.toward.x << "," << c.toward.y;
    }
}

TEST_F(StudioActionsTest, ACurveFollowsOnFromWhereAnotherActionMovedItsTarget)
{
    auto* action = BezierAction::create(Vec3(30, 0, 0), Vec3(10, 0, 0), Vec3(20, 0, 0), 1.0f);
    action->startWithTarget(target);
    action->update(0.5f);
    expectAt(target, Vec3(15, 0, 0));
    // Stands in for another action moving the node between two updates. The extra 100 in y must be
    // carried into the rest of the curve, so it ends at (30, 100) and not at (30, 0).
    target->setPosition(15, 100);
    action->update(1.0f);
    expectAt(target, Vec3(30, 100, 0));
}

TEST_F(StudioActionsTest, AStepWithoutMovementKeepsTheRotation)
{
    target->setRotation(33.0f);
    auto* action = BezierAction::create(Vec3(30, 0, 4), Vec3(10, 0, 1), Vec3(20, 0, 2), 1.0f);
    action->startWithTarget(target);
    // At time 0 the node is still at its start. There is no direction to face, so the earlier 33
    // degrees must stay.
    action->update(0.0f);
    EXPECT_FLOAT_EQ(target->getRotation(), 33.0f);
    // Straight up out of the screen: still no move in the plane.
    auto* up = BezierAction::create(Vec3(0, 0, 30), Vec3(0, 0, 10), Vec3(0, 0, 20), 1.0f);
    up->startWithTarget(target);
    up->update(0.5f);
    EXPECT_FLOAT_EQ(target->getRotation(), 33.0f);
    // The node did move, by 15 in z, so it is the missing move in x and y that keeps the rotation.
    expectAt(target, Vec3(0, 0, 15));
}

TEST_F(StudioActionsTest, TheReverseCurveMirrorsThePointsAroundTheEnd)
{
    // Going back, the end is negated and the old end is taken off each control point, which also
    // swap places: (30, 12) - (30, 0) is the new first and (0, 12) - (30, 0) the new second.
    auto* action = BezierAction::create(Vec3(30, 0, 0), Vec3(0, 12, 0), Vec3(30, 12, 0), 1.0f);
    action->startWithTarget(target); // at the origin: relative points as given
    auto* back = action->reverse();
    // end' = (-30, 0), first' = (0, 12), second' = (-30, 12).
    back->startWithTarget(target);
    back->update(0.5f);
    // The weights at one half are 0.375, 0.375 and 0.125, which gives (-15, 9). The forward action
    // never updated, so the target still starts from the origin.
    expectAt(target, Vec3(0.375f * 0 + 0.375f * -30 + 0.125f * -30, 0.375f * 12 + 0.375f * 12, 0));
    back->update(1.0f);
    expectAt(target, Vec3(-30, 0, 0));
}

class StudioActionsScriptTest : public fw::test::LuaScriptTest {
protected:
    void SetUp() override
    {
        LuaScriptTest::SetUp();
        // The base SetUp can fail without leaving this function, and the registrations need its
        // Lua state.
        if (HasFatalFailure()) {
            return;
        }
        register_all_zq_actions(L());
        register_zq_bezier_action(L());
    }
};

TEST_F(StudioActionsScriptTest, CreatorsGiveActionsOfTheirClass)
{
    run("node = fw.Node:create()");
    // Points may leave out coordinates or be empty tables, and entries after the third one of a
    // curve have no effect.
    const struct {
        const char* code;
        const char* type;
    } cases[] = {
        {"zq.TrackAction:create(1, {x = 1})", "TrackAction"},
        {"zq.TrackAction:create2(1, node)", "TrackAction"},
        {"zq.TrackAction2:create(1, node)", "TrackAction2"},
        {"zq.TrackAction2:create2(1, {})", "TrackAction2"},
        {"zq.BezierAction:create(1, {{x = 1}, {y = 2}, {z = 3}, 'ignored'})", "BezierAction"},
    };
    for (const auto& c : cases) {
        // Asks for the Lua class, so an action handed over merely as its base class would fail
        // even though it runs.
        EXPECT_EQ(value(std::string("tolua.type(") + c.code + ")"), c.type) << c.code;
    }
    // Reversing a tracking action gives nil; copies keep their class.
    EXPECT_EQ(value("zq.TrackAction:create(1, {}):reverse()"), "nil");
    EXPECT_EQ(value("zq.TrackAction2:create(1, node):reverse()"), "nil");
    // This curve was never started on a node; reversing it must work all the same.
    EXPECT_EQ(value("tolua.type(zq.BezierAction:create(1, {{}, {}, {x = 1}}):reverse())"), "BezierAction");
    EXPECT_EQ(value("tolua.type(zq.TrackAction2:create(1, node):clone())"), "TrackAction2");
    // The actions run on nodes as any interval action does.
    run("node:runAction(zq.TrackAction:create(1, {x = 10, y = 20}))");
    EXPECT_EQ(value("node:getNumberOfRunningActions()"), "1");
    // Leaves no action running on the node when the test ends.
    run("node:stopAllActions()");
}

TEST_F(StudioActionsScriptTest, BadArgumentsRaiseTheBindingsTexts)
{
    // The counts in the texts leave out the class before the colon, so create(1) is reported as
    // one argument.
    const struct {
        const char* code;
        const char* error;
    } cases[] = {
        {"zq.TrackAction:create(1)", "TrackAction:create has wrong number of arguments: 1, was expecting 2\n "},
        {"zq.TrackAction2:create2(1, {}, 3)",
         "TrackAction2:create2 has wrong number of arguments: 3, was expecting 2\n "},
        {"zq.TrackAction:create('x', {})", "invalid arguments in function 'lua_fw_zqextension_TrackAction_create'"},
        {"zq.TrackAction:create(1, 2)", "invalid arguments in function 'lua_fw_zqextension_TrackAction_create'"},
        {"zq.TrackAction:create2(1, {})", "invalid arguments in function 'lua_fw_zqextension_TrackAction_create2'"},
        {"zq.TrackAction2:create(1, 'n')", "invalid arguments in function 'lua_fw_zqextension_TrackAction2_create'"},
        {"zq.TrackAction2:create2(1, 'p')", "invalid arguments in function 'lua_fw_zqextension_TrackAction2_create2'"},
        {"zq.BezierAction:create(1)", "BezierAction:create has wrong number of arguments: 1, was expecting 2\n"},
    };
    for (const auto& c : cases) {
        const std::string error = errorOf(c.code);
        const std::string expected = c.error;
        // Only the end of the message is compared, as Lua may put a position in front. The size
        // check has to stop the test here: with a shorter message the subtraction below would wrap
        // and substr would throw.
        ASSERT_GE(error.size(), expected.size()) << c.code << ": " << error;
        EXPECT_EQ(error.substr(error.size() - expected.size()), expected) << c.code;
    }
}

TEST_F(StudioActionsScriptTest, ACurveThatCannotBeMadeGivesNoValue)
{
    // Too few points, a duration given as a string, something that isn't a table, and a bad point
    // among good ones. None of these raises an error, whereas a wrong number of arguments does.
    const char* cases[] = {
        "zq.BezierAction:create(1, {{}, {}})",
        "zq.BezierAction:create('1', {{}, {}, {}})",
        "zq.BezierAction:create(1, 'points')",
        "zq.BezierAction:create(1, {{}, 2, {}})",
    };
    for (const char* code : cases) {
        // select('#') tells no value at all, 0, from a returned nil, which would count as 1.
        EXPECT_EQ(value(std::string("select('#', ") + code + ")"), "0") << code;
    }
}

} // namespace
